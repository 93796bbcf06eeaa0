#pragma once
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

// Passwords and other secrets, kept per account and out of the settings
// file and the page files. The store in use keeps them in a file readable
// only by the user ($XDG_DATA_HOME/zib/secrets.json, mode 0600, folder 0700).
// A desktop keyring can be added as another Backend without changing callers.
// Secrets are never logged; error texts never contain them.
class SecretStore
{
public:
    struct Account {
        QString service; // what the secret is for: "ftp", "sftp", "smtp" ...
        QString server;  // host name (with port when it matters)
        QString user;
        bool operator==(const Account &o) const = default;
    };

    class Backend
    {
    public:
        virtual ~Backend() = default;
        virtual QString name() const = 0;
        virtual bool store(const Account &account, const QString &secret, QString *error) = 0;
        virtual std::optional<QString> lookup(const Account &account, QString *error) = 0;
        virtual bool remove(const Account &account, QString *error) = 0;
    };

    // The application's store, over the default file.
    static SecretStore &standard();
    static QString defaultStoragePath();

    // A store over the given file (tests use a temporary folder).
    explicit SecretStore(const QString &filePath);
    // A store over another backend.
    explicit SecretStore(std::unique_ptr<Backend> backend);
    ~SecretStore();

    // Points the file store at another file (only for the file backend).
    void setStoragePath(const QString &filePath);

    // An empty secret removes the entry.
    bool setSecret(const Account &account, const QString &secret);
    // The secret, or nothing when none is kept (or it cannot be read: see lastError()).
    std::optional<QString> secret(const Account &account) const;
    bool removeSecret(const Account &account);

    QString backendName() const;
    QString lastError() const;

private:
    mutable QMutex m_mutex;
    std::unique_ptr<Backend> m_backend;
    mutable QString m_lastError;
};
