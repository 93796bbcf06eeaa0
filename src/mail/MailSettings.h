#pragma once
// The sender account for e-mail: kept in the user defaults under the keys
// below, the password in the SecretStore as {"smtp-sender", host, user} and
// never in the settings file. Headless: the settings sheet reads and writes
// through these functions.
#include <QList>
#include <QString>
#include <optional>

#include "platform/SecretStore.h"
#include "platform/SmtpClient.h"

class UserDefaults;

namespace MailKeys {
inline const QString mailName = QStringLiteral("mailName");
inline const QString mailAddress = QStringLiteral("mailAddress");
inline const QString mailSMTPServer = QStringLiteral("mailSMTPServer");
inline const QString mailSMTPUsername = QStringLiteral("mailSMTPUsername");
inline const QString mailPortnumber = QStringLiteral("mailPortnumber");
inline const QString connectionType = QStringLiteral("connectionType");
// A password once stored in clear by older settings; moved to the store and removed.
inline const QString mailPassword = QStringLiteral("mailPassword");
inline const QString emailOption = QStringLiteral("emailOption");
inline const QString uploadOption = QStringLiteral("uploadOption");
inline const QString mailSubject = QStringLiteral("mailSubject");
inline const QString toList = QStringLiteral("toFieldArrayStringMail");
inline const QString ccList = QStringLiteral("ccFieldArrayStringMail");
inline const QString bccList = QStringLiteral("bccFieldArrayStringMail");
inline const QString savedLists = QStringLiteral("savedMailingListArrayMail");
} // namespace MailKeys

// The account as a send uses it (the sender record).
struct MailAccount
{
    QString senderName;
    QString senderAddress;
    QString host;
    QString user; // the sender's address when only a password is stored; empty (no login) with neither
    QString password;
    int port = 0; // integer value of the stored text, 0 when absent or not a number
    SmtpClient::Security security = SmtpClient::Security::StartTls;
};

// What the settings sheet shows and stores.
struct MailSettingsFields
{
    QString senderName;
    QString senderAddress;
    QString server;
    QString user;
    QString password;
    QString port; // empty: "25" is stored (and should be shown)
};

struct MailProviderPreset
{
    QString title;
    QString host;
    QString port;
    int segment = 0; // 0 STARTTLS, 1 SSL, 2 None
};

namespace MailSettings {

// The SecretStore service of the sender password.
inline const QString secretService = QStringLiteral("smtp-sender");
SecretStore::Account secretAccount(const QString &host, const QString &user);

// "SSL" / "None" / anything else (also absent) → STARTTLS.
SmtpClient::Security securityFor(const QString &connectionType);
QString connectionTypeForSegment(int segment); // 1 "SSL", 2 "None", else "STARTTLS"
int segmentForConnectionType(const QString &connectionType); // "SSL" 1, "None" 2, else 0

// Reads the account from the defaults and the password from the store
// (populateMail). A clear-text password left by older settings is moved
// into the store and removed from the defaults.
MailAccount load(UserDefaults &defaults, SecretStore &secrets);
MailAccount load(); // the standard defaults and store

// What the sheet shows when it opens: the stored values (password from the store).
MailSettingsFields storedFields(UserDefaults &defaults, SecretStore &secrets);

// Stores every field (saveMailSettings); an empty port becomes "25" (also in
// `fields`). The password goes into the store under {host, user or address};
// false with `error` when the store or the settings file cannot be written.
// With `shown` (what the sheet showed when it opened), a field the user left
// as it was is not stored: another instance may have changed it since.
bool save(MailSettingsFields &fields, UserDefaults &defaults, SecretStore &secrets, QString *error = nullptr,
          const MailSettingsFields *shown = nullptr);

// Stores the segment's connection type at once (updatedConnection).
void storeSegment(int segment, UserDefaults &defaults);

// The provider table, in the order the sheet lists it.
const QList<MailProviderPreset> &presets();
// The preset titled exactly `title`, or nothing.
std::optional<MailProviderPreset> preset(const QString &title);

// A warning the sheet shows when "None" is chosen with a password: the
// password would cross the network in clear. Empty when there is nothing to warn of.
QString clearTextWarning(const QString &connectionType, const QString &password);

// The pre-send check (grabSendMailSettings): empty when the account can
// send; else "Sender Mail is missing" or "\nSender Mail Server is missing".
QString incompleteReason(UserDefaults &defaults);

// A server's own certificate the user chose to trust (a self-hosted server
// with a private certificate): kept per server and port as the only
// certificate that server may show, so a changed one is refused again.
// The file, whether it exists or not.
QString trustedCertificateFile(const QString &host, int port, SmtpClient::Security security);
bool trustCertificate(const QString &host, int port, SmtpClient::Security security, const QByteArray &pem,
                      QString *error = nullptr);

} // namespace MailSettings
