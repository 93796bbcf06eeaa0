#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVariantList>
#include <QByteArray>
#include <QMutex>
#include <QSet>

// The user's settings: typed values by key, kept in one settings file
// ($XDG_CONFIG_HOME/zib/<bundle identifier>.json). Values round-trip exactly:
// strings, integers (int/qlonglong), doubles, booleans, arrays (QVariantList
// or QStringList), dictionaries (QVariantMap), data (QByteArray) and dates.
//
// Registered defaults answer for keys that have no stored value; they are
// never written to the file. Every change is written at once (or, when asked,
// within a second), atomically, so a crash never leaves a torn file. Safe to
// use from any thread.
//
// Several processes may keep the same file (a second instance of an
// edition): a write takes the file's lock, reads what is there now and
// writes only the keys this store changed over it, so no process undoes
// another's change; the others' values are then this store's too.
class UserDefaults : public QObject
{
    Q_OBJECT
public:
    // A store over the given file (created on the first write).
    explicit UserDefaults(const QString &storagePath, QObject *parent = nullptr);
    ~UserDefaults() override;

    // The application's settings; the file is named after Bundle::identifier()
    // when first used, so the edition must be chosen before.
    static UserDefaults &standard();
    static QString defaultStoragePath();

    // Points this store at another file and reloads (tests use a temporary folder).
    void setStoragePath(const QString &path);
    QString storagePath() const;

    void registerDefaults(const QVariantMap &defaults);
    QVariantMap registeredDefaults() const;

    // Reads the value of `key` again from the file, where another process
    // may have changed it, and keeps it (other keys stay as they are);
    // answers it as objectForKey does. A pending unwritten change wins.
    QVariant reloadObjectForKey(const QString &key);

    // True when a value is stored (registered defaults do not count).
    bool hasStoredValue(const QString &key) const;

    // Stored value, else the registered default, else an invalid QVariant.
    QVariant objectForKey(const QString &key) const;
    // Strings; numbers and booleans are given as their text; else empty.
    QString stringForKey(const QString &key) const;
    // Numbers; booleans as 0/1; strings by their leading number; else 0.
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    // Booleans; numbers are true when not 0; strings "YES"/"true"/"y" or a
    // non-zero number are true; else false.
    bool boolForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;       // empty unless an array
    QStringList stringArrayForKey(const QString &key) const;  // empty unless an array of strings
    QVariantMap dictionaryForKey(const QString &key) const;   // empty unless a dictionary
    QByteArray dataForKey(const QString &key) const;          // empty unless data

    // An invalid QVariant removes the key. Returns false when the file could not be written
    // (the value is kept in memory and written by the next successful write).
    bool setObject(const QVariant &value, const QString &key);
    bool setString(const QString &value, const QString &key) { return setObject(value, key); }
    bool setInteger(qint64 value, const QString &key);
    bool setDouble(double value, const QString &key) { return setObject(value, key); }
    bool setBool(bool value, const QString &key) { return setObject(value, key); }
    bool setArray(const QVariantList &value, const QString &key) { return setObject(value, key); }
    bool setDictionary(const QVariantMap &value, const QString &key) { return setObject(value, key); }
    bool setData(const QByteArray &value, const QString &key) { return setObject(value, key); }
    bool removeObjectForKey(const QString &key);
    // When setObjects writes the file: before it returns, or within a
    // second (and at the latest when the store goes), so that a start shows
    // its first window without waiting for the disk.
    enum class Write { Now, Soon };
    // Sets each of `values` (an invalid value removes its key) in one write
    // of the file: a start that stores several defaults pays one synced
    // write, not one each. False, with nothing changed, when a value cannot
    // be stored; false too when the file could not be written (as setObject).
    bool setObjects(const QVariantMap &values, Write when = Write::Now);

    // All stored values (without registered defaults).
    QVariantMap dictionaryRepresentation() const;

    // Writes pending changes; true when the file is up to date.
    bool synchronize();
    QString lastError() const;

    // The file format, exposed for tests and for export/import of settings.
    static QByteArray encode(const QVariantMap &values);
    static bool decode(const QByteArray &bytes, QVariantMap *values, QString *error = nullptr);

Q_SIGNALS:
    // Emitted after a key was set or removed, in the thread that changed it.
    void valueChanged(const QString &key);

private:
    void loadLocked();
    bool writeLocked();
    // Moves an unreadable settings file aside rather than overwrite it.
    void keepAsideLocked(const QString &why);

    mutable QMutex m_mutex;
    QString m_path;
    QVariantMap m_values;
    QVariantMap m_registered;
    // Keys set or removed here that have not reached the file yet.
    QSet<QString> m_changed;
    // Of those, keys this store had no value of, set to an empty text (as a
    // form saving every field it shows sets them): a value in the file wins.
    QSet<QString> m_filled;
    QString m_lastError;
};
