#pragma once
// The publishing connection: the user's server settings, kept as strings in
// UserDefaults under the keys below. The password is never kept there: it
// lives in the SecretStore under (protocol, server:port, user), and the
// saved-server list refers to it the same way.
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

#include "platform/SecretStore.h"

class UserDefaults;

namespace TransferKeys {
inline const QString server = QStringLiteral("server");
inline const QString username = QStringLiteral("username");
inline const QString password = QStringLiteral("password"); // record field only, never stored in the defaults
inline const QString remotepath = QStringLiteral("remotepath");
inline const QString portnumber = QStringLiteral("portnumber");
inline const QString baseurl = QStringLiteral("baseurl");
inline const QString connectionmode = QStringLiteral("connectionmode");
inline const QString connectiontype = QStringLiteral("connectiontype");
inline const QString savedMailingListArray = QStringLiteral("savedMailingListArray");
// Optional CA bundle for FTPS servers with a private certificate authority.
inline const QString transferCAFile = QStringLiteral("transferCAFile");
} // namespace TransferKeys

class TransferSettings
{
public:
    // Over the application's defaults and secret store.
    TransferSettings();
    TransferSettings(UserDefaults &defaults, SecretStore &secrets);

    UserDefaults &defaults() const { return *m_defaults; }
    SecretStore &secrets() const { return *m_secrets; }

    QString value(const QString &key) const;   // one of the seven stored keys; "" when unset
    void setValue(const QString &key, const QString &value);
    // Several at once, in one write of the settings file: each is weighed
    // against this store as it stood, so a field left as it was does not undo
    // another instance's change to it.
    void setValues(const QList<std::pair<QString, QString>> &values);

    // "FTP", "SFTP" or "FTPS" as stored ("FTP" when unset).
    QString connectionType() const;
    bool passiveMode() const; // on unless "Active"
    // The port in use: the stored digits, else 22 for SFTP and 21 otherwise.
    int port() const;
    QString caFile() const;

    // The password of the current account (protocol, server, port, user).
    QString password() const;
    bool setPassword(const QString &password);
    // The account the current settings name.
    SecretStore::Account currentAccount() const;

    // The eight fields of the current settings (password from the store).
    QVariantMap record() const;

    // The saved-server list, entries without passwords.
    QVariantList savedList() const;
    // Appends a record unless an entry is the same connection; keeps its
    // password in the store. True when appended.
    bool addToSavedList(const QVariantMap &record);
    bool removeSavedEntry(int index);
    // Makes a saved entry the current settings (and its password current).
    void chooseSavedEntry(const QVariantMap &entry);
    // The password kept for a saved entry.
    QString passwordForEntry(const QVariantMap &entry) const;

    // --- Pure rules ---
    static QString effectiveType(const QString &type);
    static int effectivePort(const QString &portText, const QString &type);
    static SecretStore::Account account(const QString &type, const QString &server, const QString &portText,
                                        const QString &user);
    // The account a saved entry (or a record) names.
    static SecretStore::Account entryAccount(const QVariantMap &entry);
    // Keeps only the digits.
    static QString portDigits(const QString &text);
    // Drops one trailing and then one leading "/" or "\", and every space.
    static QString pathChecks(const QString &text);
    // Puts "http://" before a text of more than 4 characters that names no scheme.
    static QString URLCheck(const QString &text);
    // Same connection: equal user, server, remote path, port, mode and type.
    static bool sameConnection(const QVariantMap &a, const QVariantMap &b);
    // The row text of a saved entry: "type user server\nbaseurl\nremotepath\n".
    static QString rowText(const QVariantMap &entry);

private:
    UserDefaults *m_defaults;
    SecretStore *m_secrets;
};
