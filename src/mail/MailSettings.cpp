/*
 * Moves the sender account between the user defaults, the secret store and the structs that the
 * settings sheet and a send use. Reading goes through storedFields(), which first moves a password
 * still lying in the defaults into the store; load() then trims and converts what it returned.
 * save() goes the other way: the changed fields in one write, then the password. Both directions
 * build the store's key with storeUser() and secretAccount(), so a password is found again only
 * when both arrive at the same host and user. The remaining functions translate connection types,
 * look up provider presets and keep a certificate file per server and port.
 */
#include "mail/MailSettings.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace MailSettings {

SecretStore::Account secretAccount(const QString &host, const QString &user)
{
    // Trimmed here so that " mail.x.test" and "mail.x.test" name one entry; save() and
    // storedFields() rely on this to meet at the same key.
    return SecretStore::Account{secretService, host.trimmed(), user.trimmed()};
}

SmtpClient::Security securityFor(const QString &connectionType)
{
    // The comparison is exact and case-sensitive: a stored "ssl" falls through to STARTTLS.
    if (connectionType == QLatin1String("SSL"))
        return SmtpClient::Security::Ssl;
    if (connectionType == QLatin1String("None"))
        return SmtpClient::Security::None;
    return SmtpClient::Security::StartTls;
}

QString connectionTypeForSegment(int segment)
{
    // Must stay the inverse of segmentForConnectionType(): segment 1 is stored as "SSL" and read
    // back as 1. A segment outside 0 to 2 is stored as STARTTLS and comes back as 0.
    if (segment == 1)
        return QStringLiteral("SSL");
    if (segment == 2)
        return QStringLiteral("None");
    return QStringLiteral("STARTTLS");
}

int segmentForConnectionType(const QString &connectionType)
{
    if (connectionType == QLatin1String("SSL"))
        return 1;
    if (connectionType == QLatin1String("None"))
        return 2;
    return 0;
}

static QString storeUser(const QString &user, const QString &address)
{
    return user.trimmed().isEmpty() ? address.trimmed() : user.trimmed();
}

// Older settings kept the password in clear: move it into the store.
static void migrateClearPassword(UserDefaults &defaults, SecretStore &secrets, const QString &host,
                                 const QString &user)
{
    if (!defaults.hasStoredValue(MailKeys::mailPassword))
        return;
    const QString clear = defaults.stringForKey(MailKeys::mailPassword);
    // A password already in the store wins over the clear one, which may be older; the clear copy
    // is then just removed.
    if (!clear.isEmpty() && !host.trimmed().isEmpty() && !secrets.secret(secretAccount(host, user)).has_value()) {
        if (!secrets.setSecret(secretAccount(host, user), clear))
            return; // keep it until the store works
    }
    defaults.removeObjectForKey(MailKeys::mailPassword);
}

MailSettingsFields storedFields(UserDefaults &defaults, SecretStore &secrets)
{
    MailSettingsFields f;
    f.senderName = defaults.stringForKey(MailKeys::mailName);
    f.senderAddress = defaults.stringForKey(MailKeys::mailAddress);
    f.server = defaults.stringForKey(MailKeys::mailSMTPServer);
    f.user = defaults.stringForKey(MailKeys::mailSMTPUsername);
    f.port = defaults.stringForKey(MailKeys::mailPortnumber);
    const QString host = f.server.trimmed();
    const QString user = storeUser(f.user, f.senderAddress);
    // Has to run before the password is read below, so that the first read after an upgrade
    // already returns the moved password.
    migrateClearPassword(defaults, secrets, host, user);
    // The key uses the trimmed host and the fallback user, while the fields keep the text as it
    // was stored. A password not found reads as empty.
    f.password = secrets.secret(secretAccount(host, user)).value_or(QString());
    return f;
}

MailAccount load(UserDefaults &defaults, SecretStore &secrets)
{
    // The fields as the sheet shows them, read once: the account trims them.
    const MailSettingsFields f = storedFields(defaults, secrets);
    MailAccount a;
    a.senderAddress = f.senderAddress.trimmed();
    a.senderName = f.senderName.trimmed();
    a.host = f.server.trimmed();
    // No user name and no password: the server is used without a login, as
    // mail programs do; a password alone logs in as the sender.
    if (!f.user.trimmed().isEmpty() || !f.password.isEmpty())
        a.user = storeUser(f.user, a.senderAddress);
    bool ok = false;
    // "587 " gives 587; "abc" or an empty text gives 0.
    const int port = f.port.trimmed().toInt(&ok);
    a.port = ok ? port : 0;
    a.security = securityFor(defaults.stringForKey(MailKeys::connectionType));
    a.password = f.password;
    return a;
}

MailAccount load()
{
    return load(UserDefaults::standard(), SecretStore::standard());
}

bool save(MailSettingsFields &fields, UserDefaults &defaults, SecretStore &secrets, QString *error,
          const MailSettingsFields *shown)
{
    // Without `shown` this is false for every field, so everything is written. The member pointer
    // lets one test serve all the fields.
    const auto untouched = [shown](QString MailSettingsFields::*field, const MailSettingsFields &now) {
        return shown && (*shown).*field == now.*field;
    };
    // An empty port the user left empty keeps a port another instance stored.
    const bool portLeft = untouched(&MailSettingsFields::port, fields)
                          && (!fields.port.trimmed().isEmpty() || defaults.reloadObjectForKey(MailKeys::mailPortnumber).isValid());
    // Has to follow portLeft, which compares the port as the user left it; once "25" is filled in,
    // an untouched empty port would look changed.
    if (fields.port.trimmed().isEmpty())
        fields.port = QStringLiteral("25");
    // One write of the fields changed: each is weighed against what this
    // store knew when the sheet was filled, not against what another
    // instance's write just brought in.
    QVariantMap values;
    for (const auto &[key, field] : {std::pair{MailKeys::mailName, &MailSettingsFields::senderName},
                                     {MailKeys::mailAddress, &MailSettingsFields::senderAddress},
                                     {MailKeys::mailSMTPServer, &MailSettingsFields::server},
                                     {MailKeys::mailSMTPUsername, &MailSettingsFields::user}})
        if (!untouched(field, fields))
            values.insert(key, fields.*field);
    // With an empty port shown and left, "25" is written if no port is stored by now, while a
    // "587" stored meanwhile stays in the defaults.
    if (!portLeft)
        values.insert(MailKeys::mailPortnumber, fields.port);
    bool ok = defaults.setObjects(values);
    // The clear password goes even when the write above failed; the password in `fields` is the
    // one to keep from here on.
    defaults.removeObjectForKey(MailKeys::mailPassword);
    if (!ok && error)
        *error = QStringLiteral("The mail settings could not be written.");
    const QString host = fields.server.trimmed();
    const QString user = storeUser(fields.user, fields.senderAddress);
    // Without a host there is no key to keep a password under, so the result is that of the
    // settings write alone.
    if (host.isEmpty())
        return ok;
    // The password is not weighed against `shown`: it is written on every save that has a host,
    // also under a new key when host or user changed. An error here replaces the one from the
    // settings write.
    if (!secrets.setSecret(secretAccount(host, user), fields.password)) {
        if (error)
            *error = QStringLiteral("The password could not be kept: %1").arg(secrets.lastError());
        return false;
    }
    return ok;
}

void storeSegment(int segment, UserDefaults &defaults)
{
    defaults.setString(connectionTypeForSegment(segment), MailKeys::connectionType);
}

const QList<MailProviderPreset> &presets()
{
    // Built on the first call and kept, so the returned reference stays valid. The last value of a
    // row is a segment as connectionTypeForSegment() takes it.
    static const QList<MailProviderPreset> table{
        {QStringLiteral("GMX"), QStringLiteral("mail.gmx.net"), QStringLiteral("465"), 1},
        {QStringLiteral("outlook.office365.com"), QStringLiteral("smtp.office365.com"), QStringLiteral("587"), 0},
        {QStringLiteral("AT&T"), QStringLiteral("smtp.mail.att.net"), QStringLiteral("465"), 1},
        {QStringLiteral("BT Internet"), QStringLiteral("mail.btinternet.com"), QStringLiteral("465"), 1},
        {QStringLiteral("Orange"), QStringLiteral("smtp.orange.fr"), QStringLiteral("25"), 2},
        {QStringLiteral("orange.co.uk"), QStringLiteral("smtp.orange.co.uk"), QStringLiteral("25"), 2},
        {QStringLiteral("Comcast"), QStringLiteral("smtp.comcast.net"), QStringLiteral("587"), 0},
        {QStringLiteral("Verizon"), QStringLiteral("smtp.verizon.net"), QStringLiteral("465"), 1},
        {QStringLiteral("zoho Mail"), QStringLiteral("smtp.zoho.com"), QStringLiteral("465"), 1},
        {QStringLiteral("aol.com"), QStringLiteral("smtp.aol.com"), QStringLiteral("587"), 0},
        {QStringLiteral("Apple iCloud"), QStringLiteral("smtp.mail.me.com"), QStringLiteral("587"), 0},
        {QStringLiteral("Hotmail"), QStringLiteral("smtp-mail.outlook.com"), QStringLiteral("587"), 0},
        {QStringLiteral("Yahoo"), QStringLiteral("smtp.mail.yahoo.com"), QStringLiteral("465"), 1},
        {QStringLiteral("outlook.com"), QStringLiteral("smtp-mail.outlook.com"), QStringLiteral("587"), 0},
        {QStringLiteral("GMail"), QStringLiteral("smtp.gmail.com"), QStringLiteral("465"), 1},
    };
    return table;
}

std::optional<MailProviderPreset> preset(const QString &title)
{
    // Looked up by title because hosts repeat: "Hotmail" and "outlook.com" share one.
    for (const MailProviderPreset &p : presets())
        if (p.title == title)
            return p;
    return std::nullopt;
}

QString clearTextWarning(const QString &connectionType, const QString &password)
{
    if (connectionType != QLatin1String("None") || password.isEmpty())
        return {};
    return QStringLiteral("With the connection security \"None\" your password and your e-mails cross the "
                          "network unencrypted. Choose STARTTLS or SSL if your mail server offers it.");
}

QString incompleteReason(UserDefaults &defaults)
{
    // The address is checked first, so with both missing only the address is reported. Port, user
    // and password are not looked at.
    if (defaults.stringForKey(MailKeys::mailAddress).trimmed().isEmpty())
        return QStringLiteral("Sender Mail is missing");
    if (defaults.stringForKey(MailKeys::mailSMTPServer).trimmed().isEmpty())
        return QStringLiteral("%1\n%2").arg(QString(), QStringLiteral("Sender Mail Server is missing"));
    return {};
}

QString trustedCertificateFile(const QString &host, int port, SmtpClient::Security security)
{
    // A port left out names the same file as the default port: port 0 with SSL gives the file for
    // 465, with STARTTLS or None the one for 25.
    if (port <= 0)
        port = security == SmtpClient::Security::Ssl ? 465 : 25;
    // Letters, digits, dots and dashes name the file; anything else is encoded.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(host.trimmed().toLower(), ".-"))
                             .replace(u'%', u'_');
    // The chained arg() calls need a name without "%", or the port could land inside it; the
    // replacement above sees to that. Host "::1" with port 465 gives "_3A_3A1_465.pem".
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/zib/trusted-mail-servers/%1_%2.pem").arg(name).arg(port);
}

bool trustCertificate(const QString &host, int port, SmtpClient::Security security, const QByteArray &pem,
                      QString *error)
{
    const QString path = trustedCertificateFile(host, port, security);
    QSaveFile f(path);
    // The folder must exist before the file is opened. QSaveFile writes to a temporary file and
    // puts it in place on commit, so a failed write leaves an earlier certificate as it was.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !f.open(QIODevice::WriteOnly) || f.write(pem) != pem.size()
        || !f.commit()) {
        if (error)
            *error = QStringLiteral("The certificate could not be kept in %1.").arg(path);
        return false;
    }
    return true;
}

} // namespace MailSettings
