/*
 * Turns the stored connection strings into usable settings and back, filling in the type, mode and
 * port where the stored text is empty or unusable. The password goes another way: account() builds
 * a key from type, server, port and user, and both the current settings and the saved entries
 * reach the secret store through it. A change to one of those four fields therefore points
 * password() at another account, so a caller changing both must store the fields before calling
 * setPassword(). Saved entries live as maps in one array, which is read, changed and written back
 * whole.
 */
#include "publish/TransferSettings.h"

#include "platform/UserDefaults.h"

#include <QRegularExpression>

namespace {
// The keys record() copies. The password is left out because record() reads it from the secret
// store, and transferCAFile is not part of a record at all.
const QStringList kStoredKeys = {TransferKeys::server,     TransferKeys::username,       TransferKeys::remotepath,
                                 TransferKeys::portnumber, TransferKeys::baseurl,        TransferKeys::connectionmode,
                                 TransferKeys::connectiontype};
// The base URL is absent, so two records that differ in nothing else count as the same connection.
const QStringList kSameConnectionKeys = {TransferKeys::username,   TransferKeys::server,
                                         TransferKeys::remotepath, TransferKeys::portnumber,
                                         TransferKeys::connectionmode, TransferKeys::connectiontype};
} // namespace

TransferSettings::TransferSettings() : TransferSettings(UserDefaults::standard(), SecretStore::standard()) {}

// Keeps plain pointers without owning them: both stores must outlive this object.
TransferSettings::TransferSettings(UserDefaults &defaults, SecretStore &secrets)
    : m_defaults(&defaults), m_secrets(&secrets)
{
}

QString TransferSettings::value(const QString &key) const
{
    return m_defaults->stringForKey(key);
}

void TransferSettings::setValue(const QString &key, const QString &value)
{
    // The assertion stops a debug build at the faulty caller; the test below it keeps the password
    // out of the settings in release builds, where Q_ASSERT does nothing.
    Q_ASSERT(key != TransferKeys::password);
    if (key == TransferKeys::password)
        return;
    m_defaults->setString(value, key);
}

void TransferSettings::setValues(const QList<std::pair<QString, QString>> &values)
{
    // Collected first so that setObjects gets everything in one call. A key given twice keeps its
    // last value.
    QVariantMap map;
    for (const auto &[key, value] : values) {
        Q_ASSERT(key != TransferKeys::password);
        if (key != TransferKeys::password)
            map.insert(key, value);
    }
    m_defaults->setObjects(map);
}

QString TransferSettings::effectiveType(const QString &type)
{
    return type.isEmpty() ? QStringLiteral("FTP") : type;
}

QString TransferSettings::connectionType() const
{
    return effectiveType(value(TransferKeys::connectiontype));
}

bool TransferSettings::passiveMode() const
{
    // The comparison is exact, so an empty or unknown value means passive.
    return value(TransferKeys::connectionmode) != QLatin1String("Active");
}

int TransferSettings::effectivePort(const QString &portText, const QString &type)
{
    bool ok = false;
    // " 2222 " gives 2222, while "", "abc", "0" and "-5" fall through to the default for the type.
    const int port = portText.trimmed().toInt(&ok);
    if (ok && port > 0)
        return port;
    return type == QLatin1String("SFTP") ? 22 : 21;
}

int TransferSettings::port() const
{
    return effectivePort(value(TransferKeys::portnumber), connectionType());
}

QString TransferSettings::caFile() const
{
    return value(TransferKeys::transferCAFile);
}

SecretStore::Account TransferSettings::account(const QString &type, const QString &server, const QString &portText,
                                               const QString &user)
{
    const QString t = effectiveType(type);
    // An empty type and port with server "host" and user "ann" give {"ftp", "host:21", "ann"}. A
    // stored port "21" gives the same account, so filling in the default port does not lose the
    // password.
    return {t.toLower(), QStringLiteral("%1:%2").arg(server).arg(effectivePort(portText, t)), user};
}

QString TransferSettings::password() const
{
    // An account without a secret reads as an empty password.
    return m_secrets->secret(currentAccount()).value_or(QString());
}

bool TransferSettings::setPassword(const QString &password)
{
    return m_secrets->setSecret(currentAccount(), password);
}

SecretStore::Account TransferSettings::currentAccount() const
{
    return account(connectionType(), value(TransferKeys::server), value(TransferKeys::portnumber),
                   value(TransferKeys::username));
}

QVariantMap TransferSettings::record() const
{
    QVariantMap r;
    for (const QString &k : kStoredKeys)
        r.insert(k, value(k));
    // These two replace the raw strings copied by the loop, so an unset mode or type appears in
    // the record as "Passive" or "FTP".
    r.insert(TransferKeys::connectionmode, passiveMode() ? QStringLiteral("Passive") : QStringLiteral("Active"));
    r.insert(TransferKeys::connectiontype, connectionType());
    r.insert(TransferKeys::password, password());
    return r;
}

QVariantList TransferSettings::savedList() const
{
    return m_defaults->arrayForKey(TransferKeys::savedMailingListArray);
}

// Path, mode and base URL play no part here: entries that differ only in those share one account
// and hence one password.
SecretStore::Account TransferSettings::entryAccount(const QVariantMap &entry)
{
    return account(entry.value(TransferKeys::connectiontype).toString(), entry.value(TransferKeys::server).toString(),
                   entry.value(TransferKeys::portnumber).toString(), entry.value(TransferKeys::username).toString());
}

QString TransferSettings::passwordForEntry(const QVariantMap &entry) const
{
    return m_secrets->secret(entryAccount(entry)).value_or(QString());
}

bool TransferSettings::addToSavedList(const QVariantMap &record)
{
    QVariantMap entry = record;
    // The password must leave the entry before the entry is compared or appended, because the
    // array goes into the plain settings. The secret is written ahead of the duplicate search, so
    // a record that is already listed still updates its password even though the result is false.
    const QString pw = entry.take(TransferKeys::password).toString();
    // The list refers to the password by account; a new one replaces the old.
    m_secrets->setSecret(entryAccount(entry), pw);
    QVariantList list = savedList();
    for (const QVariant &v : list) {
        const QVariantMap saved = v.toMap();
        if (saved == entry || sameConnection(saved, entry))
            return false;
    }
    list.append(entry);
    m_defaults->setArray(list, TransferKeys::savedMailingListArray);
    return true;
}

bool TransferSettings::removeSavedEntry(int index)
{
    QVariantList list = savedList();
    if (index < 0 || index >= list.size())
        return false;
    list.removeAt(index);
    m_defaults->setArray(list, TransferKeys::savedMailingListArray);
    return true;
}

// No password is copied: once the entry's type, server, port and user are stored, currentAccount()
// equals entryAccount(entry). A field missing from the entry is stored as an empty string.
void TransferSettings::chooseSavedEntry(const QVariantMap &entry)
{
    // Order of the stored keys as the list's Choose writes them.
    for (const QString &k : {TransferKeys::username, TransferKeys::server, TransferKeys::remotepath,
                             TransferKeys::portnumber, TransferKeys::connectionmode, TransferKeys::connectiontype,
                             TransferKeys::baseurl})
        setValue(k, entry.value(k).toString());
}

QString TransferSettings::portDigits(const QString &text)
{
    // Accepts ASCII digits alone: "21a" becomes "21", and a text without digits becomes empty,
    // which effectivePort() then turns into the default.
    QString out;
    for (QChar ch : text)
        if (ch >= u'0' && ch <= u'9')
            out += ch;
    return out;
}

QString TransferSettings::pathChecks(const QString &text)
{
    // One separator goes from each end, so "//a//" becomes "/a/". The second emptiness test
    // matters for "/", which the first step has already used up.
    QString s = text;
    if (!s.isEmpty() && (s.endsWith(u'/') || s.endsWith(u'\\')))
        s.chop(1);
    if (!s.isEmpty() && (s.startsWith(u'/') || s.startsWith(u'\\')))
        s.remove(0, 1);
    s.remove(u' ');
    return s;
}

QString TransferSettings::URLCheck(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (text.length() <= 4 || scheme.match(text).hasMatch())
        return text;
    return QStringLiteral("http://") + text;
}

bool TransferSettings::sameConnection(const QVariantMap &a, const QVariantMap &b)
{
    // Values are compared as strings, so a missing key equals an empty one.
    for (const QString &k : kSameConnectionKeys)
        if (a.value(k).toString() != b.value(k).toString())
            return false;
    return true;
}

QString TransferSettings::rowText(const QVariantMap &e)
{
    // All values go into one arg() call, so a "%1" inside a user's text is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2 %3\n%4\n%5\n")
        .arg(e.value(TransferKeys::connectiontype).toString(), e.value(TransferKeys::username).toString(),
             e.value(TransferKeys::server).toString(), e.value(TransferKeys::baseurl).toString(),
             e.value(TransferKeys::remotepath).toString());
}
