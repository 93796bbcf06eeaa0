/*
 * Keeps settings as a key-to-QVariant map in memory, backed by a JSON file that several processes
 * may share. Readers look in the stored values first and then in the registered defaults, and the
 * typed ones convert what they find. Setters pass a value through the file encoding, note its key
 * in m_changed and have writeLocked() lay just those keys over the current file content. m_filled
 * marks changed keys that merely hold an empty text, which give way to another process's value.
 * m_mutex guards this state: methods ending in Locked expect the caller to hold it, and signals go
 * out after it is released.
 */
#include "platform/UserDefaults.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLockFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <limits>

// File format: a JSON object of the stored keys. Strings, booleans, integers,
// arrays and dictionaries are plain JSON; the types JSON cannot tell apart are
// tagged objects with one "@" key: {"@real": 2.5}, {"@data": "<base64>"},
// {"@date": "<ISO 8601>"}; a dictionary whose own keys start with "@" is
// wrapped as {"@dict": {...}} so it is never taken for a tag.
namespace {

const QString kReal = QStringLiteral("@real");
const QString kDefaultsData = QStringLiteral("@data");
const QString kDefaultsDate = QStringLiteral("@date");
const QString kDict = QStringLiteral("@dict");

// Declared ahead because maps and values encode each other recursively.
bool encodeValue(const QVariant &v, QJsonValue *out);

// All or nothing: one value that cannot be encoded, at whatever depth, fails the whole map and
// leaves *out untouched.
bool encodeDefaultsMap(const QVariantMap &map, QJsonObject *out)
{
    QJsonObject o;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        QJsonValue jv;
        if (!encodeValue(it.value(), &jv))
            return false;
        o.insert(it.key(), jv);
    }
    *out = o;
    return true;
}

// Gives false for a type the file cannot hold. Some types come back from decodeValue() as a
// simpler one: QChar and QUrl as a string, QDate as a QDateTime, QStringList as a QVariantList.
// The setters therefore store the decoded form rather than the value they were given.
bool encodeValue(const QVariant &v, QJsonValue *out)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        *out = v.toString();
        return true;
    case QMetaType::QChar:
        *out = QString(v.toChar());
        return true;
    case QMetaType::Bool:
        *out = v.toBool();
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        *out = QJsonValue(v.toLongLong());
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // JSON integers are kept as qint64 here, so a larger unsigned value becomes a tagged
        // double and loses its low digits.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            *out = QJsonObject{{kReal, double(u)}};
        else
            *out = QJsonValue(qint64(u));
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // The tag keeps a double a double: a bare 2.0 would be written as 2 and read back as an
        // int. NaN and the infinities have no JSON number, so they are written as texts inside the
        // tag.
        const double d = v.toDouble();
        if (std::isnan(d))
            *out = QJsonObject{{kReal, QStringLiteral("nan")}};
        else if (std::isinf(d))
            *out = QJsonObject{{kReal, d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf")}};
        else
            *out = QJsonObject{{kReal, d}};
        return true;
    }
    case QMetaType::QByteArray:
        *out = QJsonObject{{kDefaultsData, QString::fromLatin1(v.toByteArray().toBase64())}};
        return true;
    case QMetaType::QDateTime:
        *out = QJsonObject{{kDefaultsDate, v.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
        return true;
    // A date becomes midnight UTC of that day.
    case QMetaType::QDate:
        *out = QJsonObject{{kDefaultsDate, QDateTime(v.toDate(), QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs)}};
        return true;
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QString &s : v.toStringList())
            a.append(s);
        *out = a;
        return true;
    }
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant &e : v.toList()) {
            QJsonValue jv;
            if (!encodeValue(e, &jv))
                return false;
            a.append(jv);
        }
        *out = a;
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = v.toMap();
        QJsonObject o;
        if (!encodeDefaultsMap(map, &o))
            return false;
        // A user's own {"@real": 1} is written as {"@dict": {"@real": 1}}; without the wrapping it
        // would come back as the number 1. One key starting with "@" is enough to wrap the whole
        // dictionary.
        bool tagLike = false;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            tagLike = tagLike || it.key().startsWith(QLatin1Char('@'));
        if (tagLike)
            *out = QJsonObject{{kDict, o}};
        else
            *out = o;
        return true;
    }
    case QMetaType::QUrl:
        *out = v.toUrl().toString();
        return true;
    default:
        return false;
    }
}

QVariant decodeValue(const QJsonValue &jv);

// Takes keys literally and looks for tags just in the values. That is why the top level of the
// file and the content of "@dict" may hold keys starting with "@".
QVariantMap decodeObject(const QJsonObject &o)
{
    QVariantMap map;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        map.insert(it.key(), decodeValue(it.value()));
    return map;
}

// Reverses encodeValue(). A JSON null ends in the default branch as an invalid QVariant.
QVariant decodeValue(const QJsonValue &jv)
{
    switch (jv.type()) {
    case QJsonValue::Bool:
        return jv.toBool();
    case QJsonValue::String:
        return jv.toString();
    case QJsonValue::Double: {
        const QVariant n = jv.toVariant();
        if (n.typeId() == QMetaType::LongLong) {
            const qint64 i = n.toLongLong();
            // Whole numbers come back as int where they fit and as qint64 otherwise, so 5 is an
            // int and 3000000000 a qint64. setObject() compares old and new values in this same
            // form.
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
                return int(i);
            return i;
        }
        return jv.toDouble(); // a number written by hand with a fraction
    }
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &e : jv.toArray())
            list.append(decodeValue(e));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject o = jv.toObject();
        // A tag is an object with exactly one key. An unknown "@" key, or a tag next to other
        // keys, falls through and is read as an ordinary dictionary.
        if (o.size() == 1) {
            const QString tag = o.constBegin().key();
            const QJsonValue inner = o.constBegin().value();
            if (tag == kReal) {
                if (inner.isString()) {
                    const QString s = inner.toString();
                    if (s == QLatin1String("inf"))
                        return std::numeric_limits<double>::infinity();
                    if (s == QLatin1String("-inf"))
                        return -std::numeric_limits<double>::infinity();
                    // Any text other than the two infinities reads as NaN.
                    return std::numeric_limits<double>::quiet_NaN();
                }
                return inner.toDouble();
            }
            if (tag == kDefaultsData)
                return QByteArray::fromBase64(inner.toString().toLatin1());
            if (tag == kDefaultsDate)
                return QDateTime::fromString(inner.toString(), Qt::ISODateWithMs);
            if (tag == kDict)
                return decodeObject(inner.toObject());
        }
        return decodeObject(o);
    }
    default:
        return {};
    }
}

// Bool is left out on purpose of the list: the typed readers handle it before they ask here.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The leading number of a string ("12px" gives 12), as the settings readers of
// the other platform did; strings with no number give 0.
double defaultsLeadingNumber(const QString &s, bool *isInteger)
{
    const QString t = s.trimmed();
    int end = 0;
    // One sign is accepted, then digits with at most one point. "-3.5em" gives -3.5, "1.2.3" gives
    // 1.2, and "1e3" gives 1 because exponents are not read.
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    bool digits = false, fraction = false;
    while (end < t.size() && (t[end].isDigit() || (t[end] == QLatin1Char('.') && !fraction))) {
        if (t[end] == QLatin1Char('.'))
            fraction = true;
        else
            digits = true;
        ++end;
    }
    // Reports just that no point was seen, so it is also true for a text without digits.
    if (isInteger)
        *isInteger = !fraction;
    if (!digits)
        return 0;
    return t.left(end).toDouble();
}

// Whether `stored` under `key` only fills in what a store of `values`
// answers already: an unset key without a default reads as an empty text.
bool defaultsFillsBlank(const QVariantMap &values, const QVariantMap &registered, const QString &key,
                        const QVariant &stored)
{
    return !values.contains(key) && !registered.contains(key) && stored.typeId() == QMetaType::QString
           && stored.toString().isEmpty();
}

} // namespace

UserDefaults::UserDefaults(const QString &storagePath, QObject *parent)
    : QObject(parent), m_path(storagePath)
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
}

// Writes changes that setObjects() left for its timer; the timer itself ends with this object.
UserDefaults::~UserDefaults()
{
    QMutexLocker lock(&m_mutex);
    if (!m_changed.isEmpty())
        writeLocked();
}

QString UserDefaults::defaultStoragePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/zib/") + Bundle::identifier() + QStringLiteral(".json");
}

// Created on the first call, which loads the file, and destroyed at program exit, where the
// destructor writes what is still pending.
UserDefaults &UserDefaults::standard()
{
    static UserDefaults instance(defaultStoragePath());
    return instance;
}

void UserDefaults::setStoragePath(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // Pending changes belong to the old file and go there before the path switches. Registered
    // defaults survive the switch, and no valueChanged() is sent for values that differ in the new
    // file.
    if (!m_changed.isEmpty())
        writeLocked();
    m_path = path;
    m_values.clear();
    m_changed.clear();
    m_filled.clear();
    m_lastError.clear();
    loadLocked();
}

// Refreshes one key from the file to pick up what another process wrote. A change of this store
// that is not yet written wins over the file, and a missing or undecodable file leaves the value
// in memory as it is. A key gone from the file is dropped here too, so its registered default
// shows again.
QVariant UserDefaults::reloadObjectForKey(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        QFile f(m_path);
        QVariantMap onDisk;
        if (!m_changed.contains(key) && f.open(QIODevice::ReadOnly) && decode(f.readAll(), &onDisk)) {
            if (onDisk.contains(key))
                m_values.insert(key, onDisk.value(key));
            else
                m_values.remove(key);
        }
    }
    // The block above has released the mutex, which objectForKey() takes itself.
    return objectForKey(key);
}

QString UserDefaults::storagePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void UserDefaults::loadLocked()
{
    QFile f(m_path);
    // No file yet is the normal first start, not an error.
    if (!f.exists())
        return;
    // A file that cannot be opened stays where it is; one that opens but does not decode is moved
    // aside below.
    if (!f.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("cannot read %1: %2").arg(m_path, f.errorString());
        qCWarning(lcPlatform) << "settings:" << m_lastError;
        return;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    QString error;
    if (!decode(bytes, &m_values, &error)) {
        keepAsideLocked(error);
        m_values.clear();
    }
}

// Moves the undecodable file out of the way so that the next write does not replace it. The name
// carries the local time to the second.
void UserDefaults::keepAsideLocked(const QString &why)
{
    const QString aside = m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::rename(m_path, aside);
    m_lastError = QStringLiteral("settings file %1 is unreadable (%2); kept as %3").arg(m_path, why, aside);
    qCWarning(lcPlatform) << m_lastError;
}

// Merges instead of overwriting. If the file now holds a=5 and b=2 and this store changed just b
// to 3, the result is a=5 and b=3, even if memory still had a=1. On failure m_changed stays as it
// was, so the next write or synchronize() tries the same keys again.
bool UserDefaults::writeLocked()
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        m_lastError = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    // Another process writes the same file the same way: one at a time.
    QLockFile fileLock(m_path + QStringLiteral(".lock"));
    // Waits up to five seconds for another writer, then goes on, so a stuck lock does not block
    // saving for good.
    if (!fileLock.tryLock(5000))
        qCWarning(lcPlatform) << "settings: the lock of" << m_path << "could not be taken; writing without it";
    // What is there now, with this store's own changes over it.
    QVariantMap merged;
    QFile current(m_path);
    if (current.exists()) {
        QString error;
        if (!current.open(QIODevice::ReadOnly) || !decode(current.readAll(), &merged, &error)) {
            // Nothing of it can be kept: this store's values stand in for it.
            merged = m_values;
            // Being open means the content failed to decode, so the file is set aside. Otherwise
            // it could not be opened at all and there is just a warning.
            if (current.isOpen())
                keepAsideLocked(error);
            else
                qCWarning(lcPlatform) << "settings: cannot read" << m_path << current.errorString();
        }
        current.close();
    }
    // A changed key without a value in m_values was removed, and the removal has to reach the file
    // as well.
    for (const QString &key : std::as_const(m_changed)) {
        const auto it = m_values.constFind(key);
        if (m_filled.contains(key) && merged.contains(key))
            continue; // another process's value of a field this one left blank
        if (it != m_values.constEnd())
            merged.insert(key, it.value());
        else
            merged.remove(key);
    }
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a crash or a
    // full disk leaves the old settings intact.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_lastError = QStringLiteral("cannot write %1: %2").arg(m_path, f.errorString());
        qCWarning(lcPlatform) << "settings:" << m_lastError;
        return false;
    }
    f.write(encode(merged));
    if (!f.commit()) {
        m_lastError = QStringLiteral("cannot write %1: %2").arg(m_path, f.errorString());
        qCWarning(lcPlatform) << "settings:" << m_lastError;
        return false;
    }
    // Memory takes over the merged state, including values from other processes, for which no
    // valueChanged() is sent. The change sets are emptied only here, after the commit has
    // succeeded.
    m_values = merged;
    m_changed.clear();
    m_filled.clear();
    return true;
}

// Skips a value it cannot encode instead of failing the whole file. A null read from the file is
// dropped this way at the next write.
QByteArray UserDefaults::encode(const QVariantMap &values)
{
    QJsonObject o;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        QJsonValue jv;
        if (encodeValue(it.value(), &jv))
            o.insert(it.key(), jv);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Replaces *values on success and leaves it untouched on failure; `error` may be null. An empty
// file counts as a failure, since it holds no JSON object.
bool UserDefaults::decode(const QByteArray &bytes, QVariantMap *values, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("not an object");
        return false;
    }
    *values = decodeObject(doc.object());
    return true;
}

// Defaults are fallbacks for reading and are not written to the file. They are kept as given,
// without the round trip through the encoding, and a later registration of a key replaces the
// earlier one.
void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariantMap UserDefaults::registeredDefaults() const
{
    QMutexLocker lock(&m_mutex);
    return m_registered;
}

// True for a key with a value of its own; a registered default does not count.
bool UserDefaults::hasStoredValue(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

// The typed readers below all start here, so they share this order of lookup and hold the mutex
// just for the lookup, not for the conversion.
QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return it.value();
    return m_registered.value(key);
}

// Booleans read as "1" and "0", not "true" and "false". Lists, dictionaries, data and dates give a
// null string.
QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isNumber(v))
        return v.toString();
    return {};
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isnan(d))
            return 0;
        // The cast is undefined outside the qint64 range, which ends near 9.223e18, so values from
        // 9.2e18 on are clamped first. Smaller ones lose their fraction: 2.9 gives 2 and -2.9
        // gives -2.
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    if (isNumber(v))
        return v.toLongLong();
    if (v.typeId() == QMetaType::QString) {
        bool isInteger = true;
        // Texts go through a double too, so "12px" gives 12 and "2.9" gives 2.
        const double d = defaultsLeadingNumber(v.toString(), &isInteger);
        return qint64(d);
    }
    return 0;
}

double UserDefaults::doubleForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return defaultsLeadingNumber(v.toString(), nullptr);
    return 0.0;
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return false;
        // The first letter decides for "yes" and "True". Other texts count by their leading
        // number: "2" is true, while "0", "no" and "off" are false.
        const QChar c = s.at(0).toLower();
        if (c == QLatin1Char('y') || c == QLatin1Char('t'))
            return true;
        return defaultsLeadingNumber(s, nullptr) != 0.0;
    }
    return false;
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
        return v.toList();
    return {};
}

// A QStringList can come just from registered defaults, since stored lists have become
// QVariantLists in the encoding. For those, one element that is not a string makes the whole
// result empty rather than shorter.
QStringList UserDefaults::stringArrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList)
        return {};
    QStringList out;
    for (const QVariant &e : v.toList()) {
        if (e.typeId() != QMetaType::QString)
            return {};
        out.append(e.toString());
    }
    return out;
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash)
        return v.toMap();
    return {};
}

// Text is not converted: a string stored under the key gives an empty array.
QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return {};
}

// Stores one value and writes at once. An invalid value means removal, and a type that cannot be
// encoded changes nothing but lastError().
bool UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid())
        return removeObjectForKey(key);
    QJsonValue probe;
    if (!encodeValue(value, &probe)) {
        qCWarning(lcPlatform) << "settings: value of type" << value.typeName() << "cannot be stored under" << key;
        QMutexLocker lock(&m_mutex);
        m_lastError = QStringLiteral("a value of type %1 cannot be stored under %2")
                          .arg(QString::fromLatin1(value.typeName()), key);
        return false;
    }
    // Store what a reader of the file will get back, so memory and file agree.
    const QVariant stored = decodeValue(probe);
    bool ok;
    {
        QMutexLocker lock(&m_mutex);
        // The same value again leaves a file that already holds it alone:
        // starts set some defaults every time, and a synced write is slow.
        // It is no change of this store's either, so another process's
        // value of the key stays.
        if (!m_values.contains(key) || m_values.value(key) != stored) {
            // Has to run before the insert below, because it asks whether the key is still
            // missing. A real value set later takes the key out of m_filled again.
            if (defaultsFillsBlank(m_values, m_registered, key, stored))
                m_filled.insert(key);
            else
                m_filled.remove(key);
            m_values.insert(key, stored);
            m_changed.insert(key);
        }
        // Also writes changes still waiting from setObjects() or from a failed write, even when
        // this value is unchanged.
        ok = m_changed.isEmpty() || writeLocked();
    }
    // Sent even if the value was the same or the write failed. The mutex is free by now, so a
    // connected slot can read the store.
    Q_EMIT valueChanged(key);
    return ok;
}

bool UserDefaults::setInteger(qint64 value, const QString &key)
{
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return setObject(int(value), key);
    return setObject(value, key);
}

// Encodes all values before touching the store, so one unsuitable value rejects the whole set.
// With a postponed write the result is true, and a later failure shows in lastError().
bool UserDefaults::setObjects(const QVariantMap &values, Write when)
{
    QVariantMap stored;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!it.value().isValid()) {
            // An invalid value stands for "remove this key" in the loop below.
            stored.insert(it.key(), QVariant());
            continue;
        }
        QJsonValue probe;
        if (!encodeValue(it.value(), &probe)) {
            qCWarning(lcPlatform) << "settings: value of type" << it.value().typeName() << "cannot be stored under"
                                  << it.key();
            QMutexLocker lock(&m_mutex);
            m_lastError = QStringLiteral("a value of type %1 cannot be stored under %2")
                              .arg(QString::fromLatin1(it.value().typeName()), it.key());
            return false;
        }
        stored.insert(it.key(), decodeValue(probe));
    }
    bool ok = true;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
            // A missing key reads as invalid and so differs from a valid new value. A removal is a
            // change just when the key is stored.
            const bool changed =
                it.value().isValid() ? m_values.value(it.key()) != it.value() : m_values.contains(it.key());
            if (!changed)
                continue;
            if (it.value().isValid() && defaultsFillsBlank(m_values, m_registered, it.key(), it.value()))
                m_filled.insert(it.key());
            else
                m_filled.remove(it.key());
            if (it.value().isValid())
                m_values.insert(it.key(), it.value());
            else
                m_values.remove(it.key());
            m_changed.insert(it.key());
        }
        // Without an event loop to come back to, the write cannot wait.
        if (!m_changed.isEmpty() && (when == Write::Now || !QCoreApplication::instance()))
            ok = writeLocked();
        else if (!m_changed.isEmpty())
            QTimer::singleShot(1000, this, [this] { synchronize(); });
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        Q_EMIT valueChanged(it.key());
    return ok;
}

bool UserDefaults::removeObjectForKey(const QString &key)
{
    bool ok = true;
    {
        QMutexLocker lock(&m_mutex);
        // An absent key is a success without a write or a signal. After a real removal the
        // registered default, if there is one, becomes visible again.
        if (!m_values.remove(key))
            return true;
        m_changed.insert(key);
        m_filled.remove(key);
        ok = writeLocked();
    }
    Q_EMIT valueChanged(key);
    return ok;
}

// Stored values without the registered defaults.
QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&m_mutex);
    return m_values;
}

// Writes pending changes; with none it returns without reading the file, so it does not fetch
// values from other processes.
bool UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    if (m_changed.isEmpty())
        return true;
    return writeLocked();
}

// The text of the latest failure. A later success does not clear it, but setStoragePath() does.
QString UserDefaults::lastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}
