/*
 * Keeps secrets per account in an owner-only JSON file, behind a lock. Reading, setting or
 * removing a secret takes the mutex, clears the last error and hands the work to the backend,
 * which fills in the error text on failure. The file backend holds no entries in memory: a lookup
 * parses the file afresh, and a change reads the whole array, edits it and writes it all back. The
 * backend has no lock of its own and relies on the store holding the mutex around its calls, a
 * change of path included.
 */
#include "platform/SecretStore.h"
#include "platform/Logging.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// One JSON file: {"entries": [{"service", "server", "user", "secret"}, ...]}.
class FileBackend : public SecretStore::Backend
{
public:
    explicit FileBackend(const QString &path) : m_path(path) {}
    QString name() const override { return QStringLiteral("file"); }
    void setPath(const QString &path) { m_path = path; }

    // Drops every entry of the account and appends a new one, so an account has a single entry
    // after a store. `error` must not be null, as failures write through it unchecked.
    bool store(const SecretStore::Account &account, const QString &secret, QString *error) override
    {
        QJsonArray entries;
        // A file that exists but cannot be read or parsed stops the change here; going on with an
        // empty array would overwrite the other accounts' secrets.
        if (!read(&entries, error))
            return false;
        removeFrom(&entries, account);
        entries.append(QJsonObject{{"service", account.service},
                                   {"server", account.server},
                                   {"user", account.user},
                                   {"secret", secret}});
        return write(entries, error);
    }

    std::optional<QString> lookup(const SecretStore::Account &account, QString *error) override
    {
        QJsonArray entries;
        if (!read(&entries, error))
            return std::nullopt;
        for (const QJsonValue &v : std::as_const(entries)) {
            const QJsonObject o = v.toObject();
            if (matches(o, account))
                return o.value("secret").toString();
        }
        return std::nullopt;
    }

    bool remove(const SecretStore::Account &account, QString *error) override
    {
        QJsonArray entries;
        if (!read(&entries, error))
            return false;
        // Removing an absent entry counts as success and writes nothing, so no file or folder is
        // created for it.
        if (!removeFrom(&entries, account))
            return true;
        return write(entries, error);
    }

private:
    static bool matches(const QJsonObject &o, const SecretStore::Account &a)
    {
        return o.value("service").toString() == a.service && o.value("server").toString() == a.server
            && o.value("user").toString() == a.user;
    }

    static bool removeFrom(QJsonArray *entries, const SecretStore::Account &a)
    {
        bool removed = false;
        // Runs from the end because removeAt() shifts later entries down: with matches at 1 and 2,
        // removing 2 leaves 1 in place, while a forward loop would remove 1 and step over the
        // other.
        for (qsizetype i = entries->size() - 1; i >= 0; --i) {
            if (matches(entries->at(i).toObject(), a)) {
                entries->removeAt(i);
                removed = true;
            }
        }
        return removed;
    }

    bool ensureFolder(QString *error)
    {
        const QString folder = QFileInfo(m_path).absolutePath();
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot create folder %1").arg(folder);
            return false;
        }
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The mode changes only if group or others have some access: 0755 becomes 0700, and 0700
        // is left alone.
        if ((QFileInfo(folder).permissions() & others) && !QFile::setPermissions(folder, kFolderMode)) {
            *error = QStringLiteral("cannot restrict folder %1 to its owner").arg(folder);
            return false;
        }
        return true;
    }

    bool read(QJsonArray *entries, QString *error)
    {
        QFile f(m_path);
        // A missing file is an empty store, so the first store() can create it.
        if (!f.exists()) {
            *entries = {};
            return true;
        }
        // A file others can read is closed to them before it is used.
        const auto perms = f.permissions();
        if (perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)) {
            qCWarning(lcPlatform) << "secret store" << m_path << "was readable by others; restricted to the owner";
            f.setPermissions(kFileMode);
        }
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the secret store %1: %2").arg(m_path, f.errorString());
            return false;
        }
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
        if (!doc.isObject()) {
            *error = QStringLiteral("the secret store %1 is unreadable").arg(m_path);
            return false;
        }
        *entries = doc.object().value("entries").toArray();
        return true;
    }

    bool write(const QJsonArray &entries, QString *error)
    {
        if (!ensureFolder(error))
            return false;
        // QSaveFile writes to a temporary file and commit() renames it over the target, so a
        // failure before that leaves the old secrets whole.
        QSaveFile f(m_path);
        if (!f.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write the secret store %1: %2").arg(m_path, f.errorString());
            return false;
        }
        // Restrict the new file before any secret goes into it.
        if (!f.setPermissions(kFileMode)) {
            f.cancelWriting();
            *error = QStringLiteral("cannot restrict the secret store %1 to its owner").arg(m_path);
            return false;
        }
        f.write(QJsonDocument(QJsonObject{{"entries", entries}}).toJson(QJsonDocument::Indented));
        // commit() also fails if the write before it did, so that write's own result needs no
        // check.
        if (!f.commit()) {
            *error = QStringLiteral("cannot write the secret store %1: %2").arg(m_path, f.errorString());
            return false;
        }
        QFile::setPermissions(m_path, kFileMode);
        return true;
    }

    QString m_path;
};

} // namespace

QString SecretStore::defaultStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zib/secrets.json");
}

SecretStore &SecretStore::standard()
{
    static SecretStore store(defaultStoragePath());
    return store;
}

SecretStore::SecretStore(const QString &filePath) : m_backend(std::make_unique<FileBackend>(filePath)) {}

SecretStore::SecretStore(std::unique_ptr<Backend> backend) : m_backend(std::move(backend)) {}

SecretStore::~SecretStore() = default;

void SecretStore::setStoragePath(const QString &filePath)
{
    QMutexLocker lock(&m_mutex);
    // With another backend the cast gives null and the call does nothing. Entries in the old file
    // are not moved to the new one.
    if (auto *file = dynamic_cast<FileBackend *>(m_backend.get()))
        file->setPath(filePath);
}

bool SecretStore::setSecret(const Account &account, const QString &secret)
{
    // Must come before the lock: removeSecret() takes the same non-recursive mutex and would
    // deadlock.
    if (secret.isEmpty())
        return removeSecret(account);
    QMutexLocker lock(&m_mutex);
    m_lastError.clear();
    return m_backend->store(account, secret, &m_lastError);
}

std::optional<QString> SecretStore::secret(const Account &account) const
{
    QMutexLocker lock(&m_mutex);
    // Cleared first, so that an empty result with an empty lastError() means no entry is kept, not
    // that the read failed.
    m_lastError.clear();
    return m_backend->lookup(account, &m_lastError);
}

bool SecretStore::removeSecret(const Account &account)
{
    QMutexLocker lock(&m_mutex);
    m_lastError.clear();
    return m_backend->remove(account, &m_lastError);
}

QString SecretStore::backendName() const
{
    QMutexLocker lock(&m_mutex);
    return m_backend->name();
}

QString SecretStore::lastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}
