#include "platform/ZipArchive.h"
#include "platform/Logging.h"
#include "platform/PoolTasks.h"
#include "platform/RuntimeLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QThread>
#include <QtEndian>
#include <QThreadPool>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cerrno>
#include <cstring>
#include <future>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Files of these kinds are compressed already; deflating them again only
// costs time.
bool isCompressedKind(const QString &fileName)
{
    static const QSet<QString> kinds = {"jpg", "jpeg", "png", "gif", "webp", "zip", "gz",
                                        "mp4", "m4v", "mov", "mp3", "m4a", "woff", "woff2"};
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot >= 0 && kinds.contains(fileName.mid(dot + 1).toLower());
}

constexpr zip_uint32_t kDeflateLevel = 6;

// The extra field that carries an entry's note ("zb"), in the central
// directory only.
constexpr zip_uint16_t kNoteFieldId = 0x627a;

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool fsyncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Archives written under a DeferredCommits, each under its temporary name.
struct PendingArchive
{
    QString temp;
    QString target;
};

} // namespace

struct ZipArchive::DeferredCommits::State
{
    std::mutex mutex;
    QList<PendingArchive> pending;
    // Packs run by run(), by target, oldest first.
    QList<std::pair<QString, std::shared_future<bool>>> packs;
    // Hidden temporaries found in a folder when the first archive was
    // written there, by the archive name they may belong to: a run of
    // hundreds of archives reads each folder once, not once per archive.
    QHash<QString, QHash<QString, QStringList>> leftovers;
};

namespace {

// The state archives written on this thread wait in; null while none does.
ZipArchive::DeferredCommits::State *deferredState()
{
    return ZipArchive::DeferredCommits::currentState();
}


// At most this many packs wait or run at once: each holds its page's
// pictures until it is done.
constexpr qsizetype kMaxPacksInFlight = 8;

void removeLeftoversBeforeWrite(const QString &target);

// What this process is writing now, on any thread: the sweep of leftovers
// runs on whichever thread reads or packs, and must not take a live file.
struct LiveArchiveWrites
{
    std::mutex mutex;
    // Held by a sweep from its check to its last removal, and by a write
    // while it starts: a write never begins in the middle of a sweep.
    std::mutex sweeping;
    QHash<QString, int> targets;   // archives being written, by path
    QSet<QString> temporaries;     // written, waiting for their commit
};

LiveArchiveWrites &liveArchiveWrites()
{
    // Process-wide: kept by path, whichever window writes the archive.
    static LiveArchiveWrites live;
    return live;
}

bool isArchiveBeingWritten(const QString &target)
{
    LiveArchiveWrites &live = liveArchiveWrites();
    std::lock_guard lock(live.mutex);
    return live.targets.value(target) > 0;
}

// Marks `target` as being written for the object's life.
class ArchiveWriteInFlight
{
public:
    explicit ArchiveWriteInFlight(const QString &target) : m_target(target)
    {
        LiveArchiveWrites &live = liveArchiveWrites();
        std::lock_guard sweep(live.sweeping);
        std::lock_guard lock(live.mutex);
        ++live.targets[m_target];
    }
    ~ArchiveWriteInFlight()
    {
        LiveArchiveWrites &live = liveArchiveWrites();
        std::lock_guard lock(live.mutex);
        if (--live.targets[m_target] <= 0)
            live.targets.remove(m_target);
    }
    ArchiveWriteInFlight(const ArchiveWriteInFlight &) = delete;
    ArchiveWriteInFlight &operator=(const ArchiveWriteInFlight &) = delete;

private:
    QString m_target;
};

void setTemporaryLive(const QString &temp, bool isLive)
{
    LiveArchiveWrites &live = liveArchiveWrites();
    std::lock_guard lock(live.mutex);
    if (isLive)
        live.temporaries.insert(temp);
    else
        live.temporaries.remove(temp);
}

bool isPendingTemporary(const QString &path)
{
    LiveArchiveWrites &live = liveArchiveWrites();
    std::lock_guard lock(live.mutex);
    return live.temporaries.contains(path);
}

void addPending(const QString &temp, const QString &target)
{
    setTemporaryLive(temp, true);
    std::lock_guard lock(deferredState()->mutex);
    for (PendingArchive &p : deferredState()->pending)
        if (p.target == target) {
            // Written again before the commit: only the newest counts.
            if (p.temp != temp) {
                QFile::remove(p.temp);
                setTemporaryLive(p.temp, false);
            }
            p.temp = temp;
            return;
        }
    deferredState()->pending.append({temp, target});
}

// Starts writing the file's bytes to disk without waiting for them.
void startWriteback(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

// Flushes the files, several at once: the file system answers flushes that
// wait together with one journal commit.
std::vector<char> flushAll(const QStringList &paths)
{
    std::vector<char> flushed(size_t(paths.size()), 0);
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < paths.size(); i = next++)
            flushed[size_t(i)] = fsyncPath(paths.at(i), false) ? 1 : 0;
    };
    std::vector<std::thread> helpers;
    for (qsizetype k = 1; k < std::min<qsizetype>(8, paths.size()); ++k)
        helpers.emplace_back(work);
    work();
    for (std::thread &t : helpers)
        t.join();
    return flushed;
}

// The 22 bytes of an archive without entries (libzip writes no file then).
bool writeEmptyArchive(const QString &path)
{
    static const char eocd[22] = {'P', 'K', 5, 6};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(eocd, sizeof eocd) == qint64(sizeof eocd);
}

// libzip is loaded on the first archive that is read or written: linked, it
// and libcrypto, which it needs for encrypted archives, would load at every
// start, and only exports, imports and page packages use it.
#define ZIB_ZIP_FUNCTIONS(X)                                                                                           \
    X(zip_open) X(zip_discard) X(zip_close) X(zip_strerror) X(zip_error_init_with_code) X(zip_error_strerror)           \
    X(zip_error_fini) X(zip_source_file_create) X(zip_source_free) X(zip_file_add) X(zip_set_file_compression)         \
    X(zip_get_num_entries) X(zip_get_name) X(zip_stat_init) X(zip_stat_index) X(zip_file_get_external_attributes)      \
    X(zip_fopen_index) X(zip_fread) X(zip_fclose) X(zip_file_strerror) X(zip_file_extra_field_set)                    \
    X(zip_file_extra_field_get_by_id) X(zip_error_init) X(zip_source_buffer_create) X(zip_open_from_source)             \
    X(zip_source_keep) X(zip_source_open) X(zip_source_read) X(zip_source_close) X(zip_source_stat)

struct ZipFunctions
{
#define ZIB_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    ZIB_ZIP_FUNCTIONS(ZIB_ZIP_MEMBER)
#undef ZIB_ZIP_MEMBER
    // Why the library cannot be used; empty once it is loaded.
    QString error;
};

const ZipFunctions &zipLibrary()
{
#define ZIB_ZIP_RESOLVE(symbol) &&RuntimeLibrary::resolve(library, #symbol, &f.symbol, why)
    return RuntimeLibrary::loadedOnce<ZipFunctions>(
        ZipArchive::libraryName(), QStringLiteral("archive"),
        [](ZipFunctions &f, void *library, std::string *why) { return true ZIB_ZIP_FUNCTIONS(ZIB_ZIP_RESOLVE); });
#undef ZIB_ZIP_RESOLVE
}

void setZipError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

ZipArchive::~ZipArchive() = default;

QByteArray ZipArchive::s_libraryName = "libzip.so.4";

void ZipArchive::setLibraryName(const QByteArray &name)
{
    s_libraryName = name;
}

QByteArray ZipArchive::libraryName()
{
    return s_libraryName;
}

bool ZipArchive::createNew(const QString &archivePath)
{
    discard();
    m_error.clear();
    const QFileInfo info(archivePath);
    if (archivePath.isEmpty() || !info.absoluteDir().exists()) {
        m_error = QStringLiteral("The folder of the archive does not exist: %1").arg(archivePath);
        return false;
    }
    if (info.isDir()) {
        m_error = QStringLiteral("A folder is in the way of the archive: %1").arg(archivePath);
        return false;
    }
    m_archivePath = info.absoluteFilePath();
    m_open = true;
    return true;
}

void ZipArchive::setBaseFolder(const QString &folder)
{
    m_baseFolder = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool ZipArchive::appendFile(const QString &filePath, const QString &entryName)
{
    if (!m_open) {
        m_error = QStringLiteral("No archive is open.");
        return false;
    }
    const QFileInfo info(filePath);
    if (!info.exists() || info.isSymLink() || !info.isFile()) {
        m_error = QStringLiteral("Not a regular file: %1").arg(filePath);
        return false;
    }
    const QString name = entryName.isEmpty() ? info.fileName() : entryName;
    if (!isSafeEntryName(name)) {
        m_error = QStringLiteral("Unsafe entry name: %1").arg(name);
        return false;
    }
    m_items.append({info.absoluteFilePath(), name});
    return true;
}

bool ZipArchive::appendFolder(const QString &folder, bool recursive)
{
    if (!m_open) {
        m_error = QStringLiteral("No archive is open.");
        return false;
    }
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink()) {
        m_error = QStringLiteral("Not a folder: %1").arg(folder);
        return false;
    }
    const QString root = QDir::cleanPath(info.absoluteFilePath());
    const QString base = m_baseFolder.isEmpty() ? root : m_baseFolder;
    if (root != base && !root.startsWith(base + u'/')) {
        m_error = QStringLiteral("The folder %1 lies outside the base folder %2").arg(root, base);
        return false;
    }
    const QDir baseDir(base);
    // Sorted walk, so the same folder always gives the same archive.
    QList<Item> found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink() || !fi.isFile())
            continue;
        // Linked folders are not descended into (no FollowSymlinks), so
        // every file found lies inside the tree.
        const QString path = fi.absoluteFilePath();
        found.append({path, baseDir.relativeFilePath(path)});
    }
    std::sort(found.begin(), found.end(),
              [](const Item &a, const Item &b) { return a.entryName < b.entryName; });
    m_items.append(found);
    return true;
}

QStringList ZipArchive::entryNames() const
{
    QStringList names;
    names.reserve(m_items.size());
    for (const Item &item : m_items)
        names.append(item.entryName);
    return names;
}

bool ZipArchive::setEntryNote(const QString &entryName, const QByteArray &note)
{
    if (note.isEmpty() || note.size() > kMaxEntryNoteBytes) {
        m_notes.remove(entryName);
        return note.isEmpty();
    }
    m_notes.insert(entryName, note);
    return true;
}

void ZipArchive::discard()
{
    m_items.clear();
    m_notes.clear();
    m_archivePath.clear();
    m_baseFolder.clear();
    m_open = false;
}

namespace {

mode_t currentUmask()
{
    // Read without changing it: umask() itself would race other threads.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
    }
    return mode_t(022);
}

// The permissions the replaced archive had, or those a new file gets.
void giveTargetMode(const QString &temp, const QString &target)
{
    const QByteArray t = QFile::encodeName(temp);
    struct stat old;
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::chown(t.constData(), uid_t(-1), old.st_gid) != 0)
            qCDebug(lcPlatform) << "archive group not kept:" << errnoText();
        ::chmod(t.constData(), old.st_mode & 07777);
    } else {
        ::chmod(t.constData(), 0666 & ~currentUmask());
    }
}

// Adds the file `diskPath` to `za` as the entry `entryName`, as our
// archives hold it: pictures stored, text deflated, with its note.
bool addLibraryEntry(const ZipFunctions &zip, zip_t *za, const QString &diskPath, const QString &entryName,
                     const QHash<QString, QByteArray> &notes, QString *why)
{
    zip_source_t *src = zip.zip_source_file_create(QFile::encodeName(diskPath).constData(), 0, -1, nullptr);
    if (!src) {
        *why = QStringLiteral("Cannot read %1").arg(diskPath);
        return false;
    }
    const QByteArray name = entryName.toUtf8();
    const zip_int64_t index = zip.zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        *why = QStringLiteral("Cannot add %1: %2").arg(entryName, QString::fromUtf8(zip.zip_strerror(za)));
        zip.zip_source_free(src);
        return false;
    }
    // Pictures are stored; text is deflated at zip's own level 6,
    // which packs nearly as small as 9 in a fraction of the time.
    if (isCompressedKind(entryName))
        zip.zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
    else
        zip.zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel);
    const auto note = notes.constFind(entryName);
    // A note only spares remaking the entry's file later: the
    // archive goes on without it, and the log says so.
    if (note != notes.cend()
        && zip.zip_file_extra_field_set(za, zip_uint64_t(index), kNoteFieldId, ZIP_EXTRA_FIELD_NEW,
                                        reinterpret_cast<const zip_uint8_t *>(note->constData()),
                                        zip_uint16_t(note->size()), ZIP_FL_CENTRAL)
               != 0)
        qCWarning(lcPlatform) << "The note of" << entryName
                              << "was not kept:" << QString::fromUtf8(zip.zip_strerror(za));
    return true;
}

// A file and the name of its entry, in archive order.
using ZipItemList = QList<std::pair<QString, QString>>;

// The archive of `items` as the library writes it, in memory; empty with
// `why` set when it cannot be made.
QByteArray libraryArchiveInMemory(const ZipFunctions &zip, const ZipItemList &items,
                                  const QHash<QString, QByteArray> &notes, QString *why)
{
    zip_error_t error;
    zip.zip_error_init(&error);
    zip_source_t *buffer = zip.zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        *why = QString::fromUtf8(zip.zip_error_strerror(&error));
        zip.zip_error_fini(&error);
        return {};
    }
    // Kept past the close, to be read back.
    zip.zip_source_keep(buffer);
    zip_t *za = zip.zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    QByteArray bytes;
    if (!za) {
        *why = QString::fromUtf8(zip.zip_error_strerror(&error));
    } else {
        bool added = true;
        for (const auto &[path, name] : items)
            if (!(added = addLibraryEntry(zip, za, path, name, notes, why)))
                break;
        if (!added) {
            zip.zip_discard(za);
        } else if (zip.zip_close(za) != 0) {
            *why = QStringLiteral("Cannot write the archive: %1").arg(QString::fromUtf8(zip.zip_strerror(za)));
            zip.zip_discard(za);
        } else {
            zip_stat_t st;
            zip.zip_stat_init(&st);
            if (zip.zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size < (zip_uint64_t(1) << 31)
                && zip.zip_source_open(buffer) == 0) {
                bytes.resize(qsizetype(st.size));
                if (zip.zip_source_read(buffer, bytes.data(), st.size) != zip_int64_t(st.size))
                    bytes.clear();
                zip.zip_source_close(buffer);
            }
            if (bytes.isEmpty())
                *why = QStringLiteral("Cannot read back the archive of the deflated entries");
        }
    }
    zip.zip_source_free(buffer);
    zip.zip_error_fini(&error);
    return bytes;
}

// Little-endian fields of zip records.
quint32 zipLe16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 zipLe32(const char *p) { return qFromLittleEndian<quint32>(p); }
void zipPutLe16(char *p, quint32 v) { qToLittleEndian<quint16>(quint16(v), p); }
void zipPutLe32(char *p, quint32 v) { qToLittleEndian<quint32>(v, p); }
template<typename T>
void zipAppendLe(QByteArray &b, quint32 v)
{
    char c[sizeof(T)];
    qToLittleEndian<T>(T(v), c);
    b.append(c, sizeof(T));
}

// One entry of an archive written by writeStoredEntriesDirectly.
struct DirectZipEntry
{
    QString diskPath;
    QString entryName;
    QByteArray name; // UTF-8
    bool stored = false;
    // Stored entries: the file as it was when planned, and its header.
    qint64 size = 0;
    quint32 externalAttributes = 0;
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    quint16 flags = 0;
    quint32 crc = 0;
    // Where its local header starts in the archive.
    qint64 offset = 0;
    // Deflated entries: the library's local header and data, and its
    // central record.
    QByteArray local;
    QByteArray central;
};

// The MS-DOS time and date of `t` in local time, as the library gives an
// entry's modification time.
void zipDosTimeOf(time_t t, quint16 *time, quint16 *date)
{
    struct tm tm;
    if (!::localtime_r(&t, &tm)) {
        *date = (1 << 5) + 1;
        *time = 0;
        return;
    }
    if (tm.tm_year < 80)
        tm.tm_year = 80;
    *date = quint16(((tm.tm_year + 1900 - 1980) << 9) + ((tm.tm_mon + 1) << 5) + tm.tm_mday);
    *time = quint16((tm.tm_hour << 11) + (tm.tm_min << 5) + (tm.tm_sec >> 1));
}

bool isAsciiEntryName(const QByteArray &name)
{
    return std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; });
}

constexpr qsizetype kLocalHeaderBytes = 30;
constexpr qsizetype kCentralHeaderBytes = 46;
constexpr qsizetype kEndRecordBytes = 22;
// Archives past these need zip64 records: the library writes those.
constexpr qint64 kMostDirectBytes = qint64(0xffffffffLL) - (qint64(64) << 20);
constexpr qsizetype kMostDirectEntries = 0xfff0;
// The deflated entries pass through memory: up to this many bytes of them.
constexpr qint64 kMostDeflatedBytes = qint64(64) << 20;
// Each thread reads a stored file through this much room.
constexpr qsizetype kCopyBlockBytes = qsizetype(1) << 20;

std::atomic<bool> s_storedEntriesByLibrary{false};

enum class DirectWrite { Written, LeftToLibrary, Failed };

// Reads the library's in-memory archive of the deflated entries into
// their local and central records; false when it is not as expected.
bool takeLibraryRecords(const QByteArray &archive, QList<DirectZipEntry *> &deflated)
{
    const qsizetype n = archive.size();
    if (n < kEndRecordBytes)
        return false;
    const char *end = archive.constData() + n - kEndRecordBytes;
    if (zipLe32(end) != 0x06054b50 || zipLe16(end + 20) != 0 || zipLe16(end + 10) != quint32(deflated.size()))
        return false;
    const qint64 cdSize = zipLe32(end + 12);
    const qint64 cdOffset = zipLe32(end + 16);
    if (cdOffset + cdSize != n - kEndRecordBytes)
        return false;
    qint64 at = cdOffset;
    QList<qint64> offsets;
    for (DirectZipEntry *e : deflated) {
        if (at + kCentralHeaderBytes > cdOffset + cdSize)
            return false;
        const char *c = archive.constData() + at;
        const qsizetype nameLength = zipLe16(c + 28);
        const qsizetype length = kCentralHeaderBytes + nameLength + zipLe16(c + 30) + zipLe16(c + 32);
        if (zipLe32(c) != 0x02014b50 || at + length > cdOffset + cdSize
            || QByteArray(c + kCentralHeaderBytes, nameLength) != e->name)
            return false;
        e->central = archive.mid(at, length);
        offsets.append(zipLe32(c + 42));
        at += length;
    }
    offsets.append(cdOffset);
    for (qsizetype i = 0; i < deflated.size(); ++i) {
        if (offsets.at(i + 1) < offsets.at(i) + kLocalHeaderBytes || zipLe32(archive.constData() + offsets.at(i)) != 0x04034b50)
            return false;
        deflated.at(i)->local = archive.mid(offsets.at(i), offsets.at(i + 1) - offsets.at(i));
    }
    return true;
}

bool writeZipBytesAt(int fd, const char *data, qint64 length, qint64 offset)
{
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(std::min<qint64>(length, qint64(1) << 30)), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= n;
        offset += n;
    }
    return true;
}

// Copies the stored entry's file into the archive after its local header
// and writes the header with the CRC taken on the way; false with `why`.
bool copyStoredEntry(int out, DirectZipEntry &e, std::vector<char> &room, QString *why)
{
    const int in = ::open(QFile::encodeName(e.diskPath).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *why = QStringLiteral("Cannot read %1: %2").arg(e.diskPath, errnoText());
        return false;
    }
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || qint64(st.st_size) != e.size) {
        ::close(in);
        *why = QStringLiteral("%1 changed while it was packed").arg(e.diskPath);
        return false;
    }
    const qint64 dataAt = e.offset + kLocalHeaderBytes + e.name.size();
    uLong crc = ::crc32(0, nullptr, 0);
    qint64 done = 0;
    while (done < e.size) {
        const ssize_t n = ::read(in, room.data(), size_t(std::min<qint64>(qint64(room.size()), e.size - done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(in);
            *why = n < 0 ? QStringLiteral("Cannot read %1: %2").arg(e.diskPath, errnoText())
                         : QStringLiteral("%1 changed while it was packed").arg(e.diskPath);
            return false;
        }
        crc = ::crc32_z(crc, reinterpret_cast<const Bytef *>(room.data()), size_t(n));
        if (!writeZipBytesAt(out, room.data(), n, dataAt + done)) {
            ::close(in);
            *why = QStringLiteral("Cannot write the archive: %1").arg(errnoText());
            return false;
        }
        done += n;
    }
    ::close(in);
    e.crc = quint32(crc);
    char header[kLocalHeaderBytes];
    zipPutLe32(header, 0x04034b50);
    zipPutLe16(header + 4, 10); // version needed: stored
    zipPutLe16(header + 6, e.flags);
    zipPutLe16(header + 8, 0); // stored
    zipPutLe16(header + 10, e.dosTime);
    zipPutLe16(header + 12, e.dosDate);
    zipPutLe32(header + 14, e.crc);
    zipPutLe32(header + 18, quint32(e.size));
    zipPutLe32(header + 22, quint32(e.size));
    zipPutLe16(header + 26, quint32(e.name.size()));
    zipPutLe16(header + 28, 0);
    if (!writeZipBytesAt(out, header, kLocalHeaderBytes, e.offset)
        || !writeZipBytesAt(out, e.name.constData(), e.name.size(), e.offset + kLocalHeaderBytes)) {
        *why = QStringLiteral("Cannot write the archive: %1").arg(errnoText());
        return false;
    }
    // The disk starts on it now, on this thread, rather than all of it at
    // the flush on one.
    if (e.size >= kCopyBlockBytes)
        ::sync_file_range(out, off_t(e.offset), off_t(dataAt + e.size - e.offset), SYNC_FILE_RANGE_WRITE);
    return true;
}

// Writes the archive of `items` into `temp` with the bytes the library
// writes, its stored entries (camera photos: most of a page's bytes)
// copied here on several threads in large blocks; the deflated ones are
// the library's own. LeftToLibrary when the archive is one this does not
// write (zip64 sizes, many deflated bytes).
DirectWrite writeStoredEntriesDirectly(const ZipFunctions &zip, const QString &temp, const ZipItemList &items,
                                       const QHash<QString, QByteArray> &notes, QString *why)
{
    if (s_storedEntriesByLibrary || items.size() > kMostDirectEntries)
        return DirectWrite::LeftToLibrary;
    std::vector<DirectZipEntry> entries(size_t(items.size()));
    QList<DirectZipEntry *> stored, deflated;
    qint64 deflatedBytes = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        DirectZipEntry &e = entries[size_t(i)];
        e.diskPath = items.at(i).first;
        e.entryName = items.at(i).second;
        e.name = e.entryName.toUtf8();
        e.stored = isCompressedKind(e.entryName);
        struct stat st;
        if (::stat(QFile::encodeName(e.diskPath).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            *why = QStringLiteral("Cannot read %1").arg(e.diskPath);
            return DirectWrite::Failed;
        }
        if (e.stored) {
            e.size = st.st_size;
            e.externalAttributes = (quint32(st.st_mode) << 16) | ((st.st_mode & S_IWUSR) ? 0 : 1);
            zipDosTimeOf(st.st_mtime, &e.dosTime, &e.dosDate);
            e.flags = isAsciiEntryName(e.name) ? 0 : 0x0800; // UTF-8 name
            stored.append(&e);
        } else {
            deflatedBytes += st.st_size;
            deflated.append(&e);
        }
    }
    if (stored.isEmpty() || deflatedBytes > kMostDeflatedBytes)
        return DirectWrite::LeftToLibrary;
    if (!deflated.isEmpty()) {
        ZipItemList text;
        for (const DirectZipEntry *e : std::as_const(deflated))
            text.append({e->diskPath, e->entryName});
        const QByteArray archive = libraryArchiveInMemory(zip, text, notes, why);
        if (archive.isEmpty())
            return DirectWrite::Failed;
        if (!takeLibraryRecords(archive, deflated))
            return DirectWrite::LeftToLibrary;
    }
    // Where each entry goes, and the central directory.
    qint64 at = 0;
    for (DirectZipEntry &e : entries) {
        e.offset = at;
        at += e.stored ? kLocalHeaderBytes + e.name.size() + e.size : e.local.size();
        if (at > kMostDirectBytes)
            return DirectWrite::LeftToLibrary;
    }
    const int out = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        *why = QStringLiteral("Cannot write %1: %2").arg(temp, errnoText());
        return DirectWrite::Failed;
    }
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    std::mutex whyMutex;
    auto copy = [&] {
        std::vector<char> room(static_cast<size_t>(kCopyBlockBytes));
        for (qsizetype i = next++; i < stored.size() && !failed; i = next++) {
            QString text;
            if (!copyStoredEntry(out, *stored.at(i), room, &text)) {
                std::lock_guard lock(whyMutex);
                if (!failed.exchange(true))
                    *why = text;
            }
        }
    };
    const int threads = int(std::clamp<qsizetype>(QThread::idealThreadCount(), 1, std::min<qsizetype>(4, stored.size())));
    std::vector<std::thread> helpers;
    for (int k = 1; k < threads; ++k)
        helpers.emplace_back(copy);
    bool ok = true;
    for (const DirectZipEntry *e : std::as_const(deflated))
        if (ok && !writeZipBytesAt(out, e->local.constData(), e->local.size(), e->offset)) {
            ok = false;
            *why = QStringLiteral("Cannot write the archive: %1").arg(errnoText());
            failed = true;
        }
    copy();
    for (std::thread &t : helpers)
        t.join();
    if (failed || !ok) {
        ::close(out);
        return DirectWrite::Failed;
    }
    QByteArray directory;
    for (const DirectZipEntry &e : entries) {
        if (!e.stored) {
            QByteArray central = e.central;
            zipPutLe32(central.data() + 42, quint32(e.offset));
            directory.append(central);
            continue;
        }
        const auto note = notes.constFind(e.entryName);
        const bool noted = note != notes.cend() && !note->isEmpty();
        zipAppendLe<quint32>(directory, 0x02014b50);
        zipAppendLe<quint16>(directory, (3 << 8) | 63); // made on Unix, format 6.3
        zipAppendLe<quint16>(directory, 10);
        zipAppendLe<quint16>(directory, e.flags);
        zipAppendLe<quint16>(directory, 0);
        zipAppendLe<quint16>(directory, e.dosTime);
        zipAppendLe<quint16>(directory, e.dosDate);
        zipAppendLe<quint32>(directory, e.crc);
        zipAppendLe<quint32>(directory, quint32(e.size));
        zipAppendLe<quint32>(directory, quint32(e.size));
        zipAppendLe<quint16>(directory, quint32(e.name.size()));
        zipAppendLe<quint16>(directory, noted ? quint32(4 + note->size()) : 0);
        zipAppendLe<quint16>(directory, 0); // comment
        zipAppendLe<quint16>(directory, 0); // disk
        zipAppendLe<quint16>(directory, 0); // internal attributes
        zipAppendLe<quint32>(directory, e.externalAttributes);
        zipAppendLe<quint32>(directory, quint32(e.offset));
        directory.append(e.name);
        if (noted) {
            zipAppendLe<quint16>(directory, kNoteFieldId);
            zipAppendLe<quint16>(directory, quint32(note->size()));
            directory.append(*note);
        }
    }
    const qsizetype directoryBytes = directory.size();
    zipAppendLe<quint32>(directory, 0x06054b50);
    zipAppendLe<quint16>(directory, 0);
    zipAppendLe<quint16>(directory, 0);
    zipAppendLe<quint16>(directory, quint32(entries.size()));
    zipAppendLe<quint16>(directory, quint32(entries.size()));
    zipAppendLe<quint32>(directory, quint32(directoryBytes));
    zipAppendLe<quint32>(directory, quint32(at));
    zipAppendLe<quint16>(directory, 0); // comment
    const bool written = writeZipBytesAt(out, directory.constData(), directory.size(), at);
    if (!written)
        *why = QStringLiteral("Cannot write the archive: %1").arg(errnoText());
    if (::close(out) != 0 && written) {
        *why = QStringLiteral("Cannot write the archive: %1").arg(errnoText());
        return DirectWrite::Failed;
    }
    return written ? DirectWrite::Written : DirectWrite::Failed;
}

} // namespace

bool ZipArchive::writeAndClose()
{
    if (!m_open) {
        m_error = QStringLiteral("No archive is open.");
        return false;
    }
    const QString target = m_archivePath;
    const QList<Item> items = m_items;
    const QHash<QString, QByteArray> notes = m_notes;
    discard();

    // What a killed earlier write left goes first.
    removeLeftoversBeforeWrite(target);
    const ArchiveWriteInFlight inFlight(QFileInfo(target).absoluteFilePath());
    // Reserve a temporary name beside the target.
    const QFileInfo targetInfo(target);
    QTemporaryFile reserve(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                           + QStringLiteral(".XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        m_error = QStringLiteral("Cannot write in %1: %2").arg(targetInfo.absolutePath(), reserve.errorString());
        return false;
    }
    const QString temp = reserve.fileName();
    if (temp.isEmpty()) {
        // Where no name can be made beside the target (too long a name), Qt
        // opens a file without one: nothing could be renamed over the target.
        struct stat st;
        const QString reason = ::lstat(QFile::encodeName(reserve.fileTemplate()).constData(), &st) != 0 && errno != ENOENT
                                   ? errnoText()
                                   : QStringLiteral("no temporary file can be named there");
        m_error = QStringLiteral("Cannot write in %1: %2").arg(targetInfo.absolutePath(), reason);
        qCWarning(lcPlatform) << "Packing failed:" << m_error;
        return false;
    }
    reserve.close();

    auto fail = [&](const QString &text) {
        m_error = text;
        QFile::remove(temp);
        qCWarning(lcPlatform) << "Packing failed:" << text;
        return false;
    };

    // Keep only the last of several items with the same name.
    QSet<QString> seen;
    QList<Item> unique;
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (!seen.contains(it->entryName)) {
            seen.insert(it->entryName);
            unique.prepend(*it);
        }

    if (unique.isEmpty()) {
        if (!writeEmptyArchive(temp))
            return fail(QStringLiteral("Cannot write %1").arg(temp));
    } else {
        const ZipFunctions &zip = zipLibrary();
        if (!zip.error.isEmpty())
            return fail(zip.error);
        ZipItemList list;
        list.reserve(unique.size());
        for (const Item &item : std::as_const(unique))
            list.append({item.diskPath, item.entryName});
        QString why;
        const DirectWrite direct = writeStoredEntriesDirectly(zip, temp, list, notes, &why);
        if (direct == DirectWrite::Failed)
            return fail(why);
        if (direct == DirectWrite::LeftToLibrary) {
            int zerr = 0;
            zip_t *za = zip.zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
            if (!za) {
                zip_error_t e;
                zip.zip_error_init_with_code(&e, zerr);
                const QString text = QString::fromUtf8(zip.zip_error_strerror(&e));
                zip.zip_error_fini(&e);
                return fail(QStringLiteral("Cannot create the archive: %1").arg(text));
            }
            for (const auto &[path, name] : std::as_const(list))
                if (!addLibraryEntry(zip, za, path, name, notes, &why)) {
                    zip.zip_discard(za);
                    return fail(why);
                }
            if (zip.zip_close(za) != 0) {
                const QString text = QString::fromUtf8(zip.zip_strerror(za));
                zip.zip_discard(za);
                return fail(QStringLiteral("Cannot write the archive: %1").arg(text));
            }
        }
    }
    giveTargetMode(temp, target);
    if (deferredState()) {
        startWriteback(temp);
        addPending(temp, target);
        return true;
    }
    if (!fsyncPath(temp, false))
        return fail(QStringLiteral("Cannot flush %1: %2").arg(temp, errnoText()));
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("Cannot replace %1: %2").arg(target, errnoText()));
    fsyncPath(targetInfo.absolutePath(), true);
    return true;
}

thread_local ZipArchive::DeferredCommits *ZipArchive::DeferredCommits::s_current = nullptr;
thread_local ZipArchive::DeferredCommits::State *ZipArchive::DeferredCommits::s_currentState = nullptr;

ZipArchive::DeferredCommits::State *ZipArchive::DeferredCommits::currentState()
{
    return s_currentState;
}

QThreadPool &ZipArchive::DeferredCommits::packPool()
{
    // Made on the first pack; the pool is thread-safe.
    static QThreadPool pool;
    return pool;
}

ZipArchive::DeferredCommits::DeferredCommits()
{
    if (!s_currentState) {
        m_state = std::make_shared<State>();
        s_current = this;
        s_currentState = m_state.get();
    }
}

ZipArchive::DeferredCommits::~DeferredCommits()
{
    if (!m_state)
        return;
    commit();
    s_current = nullptr;
    s_currentState = nullptr;
}

ZipArchive::DeferredCommits::Aside::Aside() : m_current(s_current), m_state(s_currentState)
{
    s_current = nullptr;
    s_currentState = nullptr;
}

ZipArchive::DeferredCommits::Aside::~Aside()
{
    s_current = m_current;
    s_currentState = m_state;
}

ZipArchive::DeferredCommits *ZipArchive::DeferredCommits::current()
{
    return s_current;
}

bool ZipArchive::DeferredCommits::isPending(const QString &target)
{
    if (!s_currentState)
        return false;
    const QString path = QFileInfo(target).absoluteFilePath();
    std::lock_guard lock(s_currentState->mutex);
    for (const PendingArchive &p : std::as_const(s_currentState->pending))
        if (p.target == path)
            return true;
    for (const auto &pack : std::as_const(s_currentState->packs))
        if (pack.first == path)
            return true;
    return false;
}

void ZipArchive::DeferredCommits::waitFor(const QString &target)
{
    if (!m_state)
        return;
    const QString path = QFileInfo(target).absoluteFilePath();
    QList<std::shared_future<bool>> running;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto &pack : std::as_const(m_state->packs))
            if (pack.first == path)
                running.append(pack.second);
    }
    for (const std::shared_future<bool> &done : std::as_const(running))
        done.wait();
}

void ZipArchive::DeferredCommits::run(const QString &target, std::function<bool()> pack)
{
    if (!m_state) {
        if (s_current && s_current != this)
            s_current->run(target, std::move(pack));
        else
            pack();
        return;
    }
    waitFor(target);
    QList<std::shared_future<bool>> running;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto &p : std::as_const(m_state->packs))
            if (p.second.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                running.append(p.second);
    }
    if (running.size() >= kMaxPacksInFlight)
        running.first().wait();
    auto done = std::make_shared<std::promise<bool>>();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->packs.append({QFileInfo(target).absoluteFilePath(), done->get_future().share()});
    }
    packPool().start([this, state = m_state, done, pack = std::move(pack)] {
        s_current = this;
        s_currentState = state.get();
        bool ok = false;
        try {
            ok = pack();
        } catch (...) {
            qCWarning(lcPlatform) << "A page document could not be packed";
        }
        s_current = nullptr;
        s_currentState = nullptr;
        done->set_value(ok);
    });
}

QStringList ZipArchive::DeferredCommits::commit()
{
    if (!m_state)
        return {};
    QStringList failed;
    for (;;) {
        QList<std::pair<QString, std::shared_future<bool>>> packs;
        {
            std::lock_guard lock(m_state->mutex);
            packs = std::exchange(m_state->packs, {});
        }
        if (packs.isEmpty())
            break;
        for (const auto &[target, done] : std::as_const(packs))
            if (!done.get() && !failed.contains(target))
                failed.append(target);
    }
    QList<PendingArchive> pending;
    {
        std::lock_guard lock(m_state->mutex);
        pending = std::exchange(m_state->pending, {});
    }
    QStringList temps;
    for (const PendingArchive &p : std::as_const(pending))
        temps.append(p.temp);
    const std::vector<char> flushed = flushAll(temps);
    QSet<QString> folders;
    for (qsizetype i = 0; i < pending.size(); ++i) {
        const PendingArchive &p = pending.at(i);
        if (!flushed[size_t(i)]) {
            qCWarning(lcPlatform) << "Cannot flush" << p.temp;
        } else if (::rename(QFile::encodeName(p.temp).constData(), QFile::encodeName(p.target).constData()) != 0) {
            qCWarning(lcPlatform) << "Cannot replace" << p.target << errnoText();
        } else {
            setTemporaryLive(p.temp, false);
            folders.insert(QFileInfo(p.target).absolutePath());
            continue;
        }
        QFile::remove(p.temp);
        setTemporaryLive(p.temp, false);
        if (!failed.contains(p.target))
            failed.append(p.target);
    }
    for (const QString &folder : std::as_const(folders))
        fsyncPath(folder, true);
    return failed;
}


void ZipArchive::setStoredEntriesWrittenByLibrary(bool byLibrary)
{
    s_storedEntriesByLibrary = byLibrary;
}

bool ZipArchive::loadLibrary()
{
    return zipLibrary().error.isEmpty();
}

int ZipArchive::removeStaleTemporaries(const QString &archivePath)
{
    const QFileInfo info(archivePath);
    const QString name = info.fileName();
    std::lock_guard sweep(liveArchiveWrites().sweeping);
    if (name.isEmpty() || isArchiveBeingWritten(info.absoluteFilePath()))
        return 0;
    const QRegularExpression pattern(QStringLiteral("^\\.") + QRegularExpression::escape(name)
                                     + QStringLiteral("\\.[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$"));
    int removed = 0;
    const QFileInfoList entries =
        QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !pattern.match(entry.fileName()).hasMatch()
            || isPendingTemporary(entry.absoluteFilePath()))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

namespace {

// When this process started, in nanoseconds since the epoch: the kernel's
// start tick of the process on the boot clock, moved onto the wall clock.
qint64 processStartNs()
{
    static const qint64 start = [] {
        timespec real{}, boot{};
        ::clock_gettime(CLOCK_REALTIME, &real);
        ::clock_gettime(CLOCK_BOOTTIME, &boot);
        const qint64 nowNs = qint64(real.tv_sec) * 1000000000LL + real.tv_nsec;
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return nowNs;
        const QByteArray line = stat.readAll();
        // The fields after the name, which may hold spaces, start past ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        bool ok = false;
        // Field 22 of the line, the 20th after the name.
        const qint64 ticks = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : 0;
        const long hz = ::sysconf(_SC_CLK_TCK);
        if (!ok || hz <= 0)
            return nowNs;
        const qint64 bootNs = qint64(boot.tv_sec) * 1000000000LL + boot.tv_nsec;
        return nowNs - bootNs + ticks * (1000000000LL / hz);
    }();
    return start;
}

// The NAME of ".NAME.XXXXXX" or ".NAME.XXXXXX.XXXXXX" that `ours` accepts,
// or empty.
QString temporaryOf(const QString &fileName, const std::function<bool(const QString &name)> &ours)
{
    static const QRegularExpression suffix(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    if (!fileName.startsWith(u'.'))
        return {};
    QString name = fileName.mid(1);
    for (int i = 0; i < 2; ++i) {
        const QRegularExpressionMatch m = suffix.match(name);
        if (!m.hasMatch())
            return {};
        name.chop(m.capturedLength());
        if (!name.isEmpty() && ours(name))
            return name;
    }
    return {};
}

// removeStaleTemporaries(target) for a write under a DeferredCommits: the
// folder is read once for all the archives written there.
void removeLeftoversBeforeWrite(const QString &target)
{
    if (!deferredState()) {
        ZipArchive::removeStaleTemporaries(target);
        return;
    }
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    QStringList found;
    {
        std::lock_guard lock(deferredState()->mutex);
        auto known = deferredState()->leftovers.find(folder);
        if (known == deferredState()->leftovers.end()) {
            QHash<QString, QStringList> byName;
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                const QString path = it.next();
                // ".a.b.XXXXXX.XXXXXX" may be a temporary of "a.b" or of "a.b.XXXXXX".
                temporaryOf(it.fileName(), [&](const QString &name) {
                    byName[name].append(path);
                    return false;
                });
            }
            known = deferredState()->leftovers.insert(folder, byName);
        }
        found = known->take(info.fileName());
    }
    std::lock_guard sweep(liveArchiveWrites().sweeping);
    if (isArchiveBeingWritten(info.absoluteFilePath()))
        return;
    for (const QString &path : std::as_const(found)) {
        struct stat sb;
        if (::lstat(QFile::encodeName(path).constData(), &sb) == 0 && S_ISREG(sb.st_mode) && !isPendingTemporary(path))
            QFile::remove(path);
    }
}

} // namespace

int ZipArchive::removeStaleTemporariesIn(const QString &folder, const std::function<bool(const QString &name)> &ours)
{
    const qint64 started = processStartNs();
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        if (temporaryOf(it.fileName(), ours).isEmpty())
            continue;
        struct stat sb;
        if (::lstat(QFile::encodeName(path).constData(), &sb) != 0 || !S_ISREG(sb.st_mode))
            continue;
        const qint64 modified = qint64(sb.st_mtim.tv_sec) * 1000000000LL + sb.st_mtim.tv_nsec;
        if (modified >= started || isPendingTemporary(path))
            continue;
        if (QFile::remove(path))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcPlatform) << "removed" << removed << "temporaries left by an earlier run in" << folder;
    return removed;
}

bool ZipArchive::isSafeEntryName(const QString &name, QString *cleaned)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    if (name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        return false;
    // Archives made on other systems may separate with backslashes.
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
        if (part != QLatin1String("."))
            kept.append(part);
    }
    if (kept.isEmpty())
        return false;
    if (cleaned)
        *cleaned = kept.join(u'/');
    return true;
}

QHash<QString, ZipEntryFacts> ZipArchive::entryFacts(const QString &archivePath)
{
    QHash<QString, ZipEntryFacts> facts;
    const ZipFunctions &zip = zipLibrary();
    if (!zip.error.isEmpty())
        return facts;
    int zerr = 0;
    zip_t *za = zip.zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &zerr);
    if (!za)
        return facts;
    const zip_int64_t n = zip.zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip.zip_stat_init(&st);
        if (zip.zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_CRC))
            continue;
        ZipEntryFacts entry;
        entry.crc = st.crc;
        entry.size = qint64(st.size);
        zip_uint16_t length = 0;
        if (const zip_uint8_t *data =
                zip.zip_file_extra_field_get_by_id(za, zip_uint64_t(i), kNoteFieldId, 0, &length, ZIP_FL_CENTRAL))
            entry.note = QByteArray(reinterpret_cast<const char *>(data), length);
        facts.insert(QString::fromUtf8(st.name), entry);
    }
    zip.zip_discard(za);
    return facts;
}

bool ZipArchive::fileHoldsEntry(const QString &path, const ZipEntryFacts &facts)
{
    struct stat sb;
    const QByteArray name = QFile::encodeName(path);
    if (facts.size < 0 || ::lstat(name.constData(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_size != facts.size)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    uLong crc = ::crc32(0, nullptr, 0);
    qint64 read = 0;
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(buffer.data()), uInt(n));
        read += n;
    }
    return read == facts.size && quint32(crc) == facts.crc;
}

QStringList ZipArchive::listEntries(const QString &archivePath, bool *ok)
{
    if (ok)
        *ok = false;
    const ZipFunctions &zip = zipLibrary();
    if (!zip.error.isEmpty())
        return {};
    int zerr = 0;
    zip_t *za = zip.zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &zerr);
    if (!za)
        return {};
    QStringList names;
    const zip_int64_t n = zip.zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *name = zip.zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        names.append(QString::fromUtf8(name ? name : ""));
    }
    zip.zip_discard(za);
    if (ok)
        *ok = true;
    return names;
}

namespace {

// One entry of an archive being unpacked, as checked.
struct UnzipEntry
{
    zip_uint64_t index;
    QString name;
    bool folder;
    zip_uint64_t size;
    mode_t mode;
};

// Checks every entry before a single byte is written; the reason the
// archive is refused, if it is.
QString checkUnzipEntries(const ZipFunctions &zip, zip_t *za, const ZipLimits &limits, QList<UnzipEntry> &entries)
{
    const zip_int64_t count = zip.zip_get_num_entries(za, 0);
    if (count < 0 || count > limits.maxEntries)
        return QStringLiteral("The archive holds too many entries (%1).").arg(count);
    entries.reserve(count);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip.zip_stat_init(&st);
        if (zip.zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE))
            return QStringLiteral("Entry %1 cannot be read.").arg(i);
        const QString raw = QString::fromUtf8(st.name);
        QString cleaned;
        if (!ZipArchive::isSafeEntryName(raw, &cleaned))
            return QStringLiteral("The entry \"%1\" would leave the destination folder.").arg(raw);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip.zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes);
        mode_t mode = 0;
        if (opsys == ZIP_OPSYS_UNIX)
            mode = mode_t(attributes >> 16);
        const mode_t type = mode & S_IFMT;
        bool folder = raw.endsWith(u'/') || raw.endsWith(u'\\');
        if (type == S_IFDIR)
            folder = true;
        else if (type != 0 && type != S_IFREG)
            return QStringLiteral("The entry \"%1\" is a link or a special file.").arg(raw);
        if (folder && st.size != 0)
            return QStringLiteral("The folder entry \"%1\" holds data.").arg(raw);
        total += st.size;
        if (st.size > zip_uint64_t(limits.maxTotalSize) || total > zip_uint64_t(limits.maxTotalSize))
            return QStringLiteral("The archive would unpack to more than %1 bytes.").arg(limits.maxTotalSize);
        entries.append({zip_uint64_t(i), cleaned, folder, st.size, mode});
    }
    return QString();
}

// The destination of an unpack and the folders made in it, so that a
// failed unpack takes them away again.
class UnpackFolders
{
public:
    explicit UnpackFolders(const QString &destination)
        : m_root(QDir::cleanPath(QFileInfo(destination).absoluteFilePath()))
    {
        // The destination and the parents this unpack makes, outermost first.
        for (QString p = m_root; !p.isEmpty() && !QFileInfo::exists(p); p = QFileInfo(p).path()) {
            m_created.prepend(p);
            if (QFileInfo(p).path() == p)
                break;
        }
        m_known.insert(QString());
    }

    const QString &root() const { return m_root; }
    bool makeRoot() { return QDir().mkpath(m_root); }

    // Creates the folders of a relative path one by one, refusing links.
    bool make(const QString &relative)
    {
        if (m_known.contains(relative))
            return true;
        const QStringList parts = relative.split(u'/');
        QString sofar;
        for (const QString &part : parts) {
            sofar = sofar.isEmpty() ? part : sofar + u'/' + part;
            if (m_known.contains(sofar))
                continue;
            const QByteArray path = QFile::encodeName(m_root + u'/' + sofar);
            struct stat sb;
            if (::lstat(path.constData(), &sb) == 0) {
                if (!S_ISDIR(sb.st_mode))
                    return false;
            } else if (::mkdir(path.constData(), 0755) == 0) {
                m_created.append(m_root + u'/' + sofar);
            } else {
                return false;
            }
            m_known.insert(sofar);
        }
        return true;
    }

    // Removes `files` and every folder this unpack made.
    void undo(const QStringList &files) const
    {
        for (const QString &f : files)
            QFile::remove(f);
        for (auto it = m_created.crbegin(); it != m_created.crend(); ++it)
            QDir().rmdir(*it);
    }

private:
    QString m_root;
    QStringList m_created;
    QSet<QString> m_known;
};

// The file entries to write, in archive order.
struct UnzipFilePlan
{
    QList<const UnzipEntry *> files;
    zip_uint64_t bytes = 0;
    bool namedTwice = false;
};

// Makes the folders of every entry (folder entries first, in archive
// order) and lists the files; the reason when a folder cannot be made.
QString makeFoldersOfEntries(const QList<UnzipEntry> &entries, UnpackFolders &folders, UnzipFilePlan &plan)
{
    QSet<QString> fileNames;
    for (const UnzipEntry &entry : entries) {
        if (entry.folder) {
            if (!folders.make(entry.name))
                return QStringLiteral("Cannot create the folder \"%1\".").arg(entry.name);
            continue;
        }
        const qsizetype slash = entry.name.lastIndexOf(u'/');
        if (slash > 0 && !folders.make(entry.name.left(slash)))
            return QStringLiteral("Cannot create the folder of \"%1\".").arg(entry.name);
        plan.files.append(&entry);
        plan.bytes += entry.size;
        if (fileNames.contains(entry.name))
            plan.namedTwice = true;
        fileNames.insert(entry.name);
    }
    return QString();
}

// A fresh file: whatever stood there (a link included) is replaced, never
// written through. Most targets are new: only those that stand there
// already are removed first. -1 with `why` when it cannot be made.
int openFreshUnpackTarget(const QByteArray &targetName, const UnzipEntry &entry, QString &why)
{
    const mode_t perms = 0644 | (entry.mode & 0111);
    constexpr int kFresh = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(targetName.constData(), kFresh, perms);
    if (fd < 0 && errno == EEXIST) {
        if (::unlink(targetName.constData()) != 0 && errno != ENOENT) {
            why = QStringLiteral("Cannot replace \"%1\": %2").arg(entry.name, errnoText());
            return -1;
        }
        fd = ::open(targetName.constData(), kFresh, perms);
    }
    if (fd < 0)
        why = QStringLiteral("Cannot create \"%1\": %2").arg(entry.name, errnoText());
    return fd;
}

// Writes all `size` bytes at `data`; false with `reason` on a write error.
bool writeWholeBuffer(int fd, const char *data, zip_int64_t size, QString &reason)
{
    while (size > 0) {
        const ssize_t w = ::write(fd, data, size_t(size));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            reason = errnoText();
            return false;
        }
        data += w;
        size -= w;
    }
    return true;
}

// One file: false with `why` when it could not be written whole. Every
// file it created goes into `created`.
bool unpackZipEntryFile(const ZipFunctions &zip, zip_t *archive, const QString &root, const UnzipEntry &entry,
                        std::vector<char> &buffer, QStringList &created, QString &why)
{
    const QString target = root + u'/' + entry.name;
    const int fd = openFreshUnpackTarget(QFile::encodeName(target), entry, why);
    if (fd < 0)
        return false;
    created.append(target);
    zip_file_t *zf = zip.zip_fopen_index(archive, entry.index, 0);
    bool ok = zf != nullptr;
    QString reason = ok ? QString() : QString::fromUtf8(zip.zip_strerror(archive));
    zip_uint64_t got = 0;
    while (ok) {
        const zip_int64_t n = zip.zip_fread(zf, buffer.data(), buffer.size());
        if (n < 0) {
            ok = false;
            reason = QString::fromUtf8(zip.zip_file_strerror(zf));
            break;
        }
        if (n == 0)
            break;
        got += zip_uint64_t(n);
        // The header's size is a promise; data beyond it is a bomb. The
        // sizes together were checked against the limit before.
        if (got > entry.size) {
            ok = false;
            reason = QStringLiteral("the entry inflates beyond its stated size");
            break;
        }
        ok = writeWholeBuffer(fd, buffer.data(), n, reason);
    }
    if (zf && zip.zip_fclose(zf) != 0 && ok) {
        ok = false;
        reason = QStringLiteral("damaged data (checksum)");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errnoText();
    }
    if (ok && got != entry.size) {
        ok = false;
        reason = QStringLiteral("the entry is shorter than its stated size");
    }
    if (!ok)
        why = QStringLiteral("Cannot unpack \"%1\": %2").arg(entry.name, reason);
    return ok;
}

// A run of the plan's files unpacked by one thread.
struct UnpackPiece
{
    qsizetype first = 0, end = 0;
    QStringList created;
    qsizetype failedAt = -1;
    QString why;
};

// A large archive (a page with many pictures) is unpacked in pieces of
// about equal size; a small one in one piece, and so is one naming a file
// twice, in order, the later entry replacing the earlier.
std::vector<UnpackPiece> splitIntoUnpackPieces(const UnzipFilePlan &plan)
{
    constexpr zip_uint64_t kPieceBytes = zip_uint64_t(2) << 20;
    const qsizetype mostPieces = std::max<qsizetype>(
        1, std::min<qsizetype>(QThreadPool::globalInstance()->maxThreadCount(), plan.files.size()));
    const qsizetype pieceCount =
        plan.namedTwice ? 1 : std::clamp<qsizetype>(qsizetype(plan.bytes / kPieceBytes), 1, mostPieces);
    std::vector<UnpackPiece> pieces(static_cast<size_t>(pieceCount));
    zip_uint64_t sofar = 0;
    qsizetype at = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        pieces[k].first = at;
        const zip_uint64_t upTo = plan.bytes * (k + 1) / pieces.size();
        while (at < plan.files.size() && (k + 1 == pieces.size() || sofar < upTo))
            sofar += plan.files.at(at++)->size;
        pieces[k].end = at;
    }
    return pieces;
}

// Unpacks the pieces: the first here from `za`, the others on the thread
// pool, each reading its own handle of the archive (a handle serves one
// thread). The first failure stops them all.
void unpackPieces(const ZipFunctions &zip, zip_t *za, const QString &archivePath, const QString &root,
                  const UnzipFilePlan &plan, std::vector<UnpackPiece> &pieces)
{
    std::atomic<bool> stop = false;
    auto unpackPiece = [&](UnpackPiece &piece, zip_t *archive) {
        std::vector<char> buffer(256 * 1024);
        for (qsizetype i = piece.first; i < piece.end && !stop.load(); ++i) {
            if (!unpackZipEntryFile(zip, archive, root, *plan.files.at(i), buffer, piece.created, piece.why)) {
                piece.failedAt = i;
                stop = true;
                return;
            }
        }
    };
    PoolTasks others;
    const QByteArray archiveName = QFile::encodeName(archivePath);
    for (size_t k = 1; k < pieces.size(); ++k) {
        others.start([&, k] {
            UnpackPiece &piece = pieces[k];
            int openError = 0;
            zip_t *own = zip.zip_open(archiveName.constData(), ZIP_RDONLY, &openError);
            if (!own) {
                piece.failedAt = piece.first;
                piece.why = QStringLiteral("Cannot open the archive %1 again.").arg(archivePath);
                stop = true;
                return;
            }
            unpackPiece(piece, own);
            zip.zip_discard(own);
        });
    }
    unpackPiece(pieces[0], za);
    others.finishAll();
}

} // namespace

qint64 ZipArchive::unzip(const QString &archivePath, const QString &destination, QString *error,
                         const Limits &limits)
{
    const ZipFunctions &zip = zipLibrary();
    if (!zip.error.isEmpty()) {
        setZipError(error, zip.error);
        return -1;
    }
    int zerr = 0;
    zip_t *za = zip.zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &zerr);
    if (!za) {
        zip_error_t e;
        zip.zip_error_init_with_code(&e, zerr);
        setZipError(error, QStringLiteral("Cannot open the archive %1: %2")
                            .arg(archivePath, QString::fromUtf8(zip.zip_error_strerror(&e))));
        zip.zip_error_fini(&e);
        return -1;
    }
    auto refuse = [&](const QString &text) -> qint64 {
        zip.zip_discard(za);
        setZipError(error, text);
        qCWarning(lcPlatform) << "Refused to unpack" << archivePath << ":" << text;
        return -1;
    };

    QList<UnzipEntry> entries;
    if (const QString why = checkUnzipEntries(zip, za, limits, entries); !why.isEmpty())
        return refuse(why);
    UnpackFolders folders(destination);
    if (!folders.makeRoot()) {
        folders.undo({});
        return refuse(QStringLiteral("Cannot create the folder %1").arg(folders.root()));
    }
    UnzipFilePlan plan;
    if (const QString why = makeFoldersOfEntries(entries, folders, plan); !why.isEmpty()) {
        folders.undo({});
        return refuse(why);
    }
    std::vector<UnpackPiece> pieces = splitIntoUnpackPieces(plan);
    unpackPieces(zip, za, archivePath, folders.root(), plan, pieces);
    QStringList createdFiles;
    const UnpackPiece *failed = nullptr;
    for (UnpackPiece &piece : pieces) {
        createdFiles += piece.created;
        if (piece.failedAt >= 0 && (!failed || piece.failedAt < failed->failedAt))
            failed = &piece;
    }
    if (failed) {
        folders.undo(createdFiles);
        return refuse(failed->why);
    }
    const qint64 files = plan.files.size();
    zip.zip_discard(za);
    return files;
}
