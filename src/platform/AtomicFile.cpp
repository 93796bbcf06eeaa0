/*
 * Puts new contents in place by way of a temporary file in the target's folder and a rename.
 * replace() does it in one call from bytes in memory, with QSaveFile when a flush is asked for and
 * with its own unflushed steps when not. For a file on disk the work is split: copyInto() makes
 * the temporary copy and hands its path to the caller, who later gives it to moveOver(). A failed
 * step removes the temporary file it made, except that moveOver() leaves the caller's copy alone.
 */
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setAtomicFileError(QString *error, const QString &text)
{
    // The first error stays: a text already in `error` is not overwritten by a later one.
    if (error && error->isEmpty())
        *error = text;
}

QString errnoTextOf(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take fewer bytes than it was offered, so the loop goes on from where it stopped;
    // a call interrupted by a signal is made again.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// A new file named `base` and a random ending (`temp`), open for writing;
// -1 with errno set when none can be made.
int openFreshFile(const QByteArray &base, QByteArray *temp)
{
    // O_EXCL makes open() fail with EEXIST on a name already taken, and that error alone leads to
    // another random ending, up to 100 times. Any other error, such as a missing folder, would
    // come again and ends the loop at once.
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        *temp = base + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // 0666 less the umask, as a file made anew gets.
        fd = ::open(temp->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

// Copies `size` bytes from the start of `in` to `out` in the kernel:
// copy_file_range, or sendfile where the file systems do not allow it.
bool copyFileRange(int in, int out, qint64 size)
{
    bool ranges = true;
    off_t from = 0;
    while (from < size) {
        // At most 1 GiB a call: a file of 2.5 GiB takes at least three rounds, of 1, 1 and 0.5
        // GiB.
        const size_t chunk = size_t(std::min<qint64>(size - from, qint64(1) << 30));
        ssize_t n;
        if (ranges) {
            // The input offset is passed as a copy, so `from` moves by what was really copied and
            // nothing else. The output has no offset given and uses the descriptor's own position,
            // so a switch to sendfile half way goes on at the right place.
            loff_t at = from;
            n = ::copy_file_range(in, &at, out, nullptr, chunk, 0);
            // These errors mean that the call does not work for this pair of files. The same chunk
            // is then tried with sendfile, which stays in use for the rest.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                ranges = false;
                continue;
            }
        } else {
            off_t at = from;
            n = ::sendfile(out, in, &at, chunk);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // shorter than it was a moment ago: it changed
            return false;
        from += n;
    }
    return true;
}

bool sameFileState(const struct stat &a, const struct stat &b)
{
    // The change time is compared too, as it moves even when a program sets the modification time
    // back after writing.
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec && a.st_ino == b.st_ino;
}

// QSaveFile without its flush: a temporary file beside the target, renamed
// over it once whole.
bool replaceUnflushed(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    struct stat old;
    // The old permissions are taken over from a regular file; for a new one those given by the
    // umask stay.
    const bool existed = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    QByteArray temp;
    // The temporary file lies in the target's own folder because rename() cannot cross file
    // systems. For "page.html" its name is ".page.html." and a random number in base 36.
    const int fd = openFreshFile(QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + '.', &temp);
    if (fd < 0) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be written: %2").arg(path, errnoTextOf(errno)));
        return false;
    }
    bool ok = writeAll(fd, bytes);
    // Kept at once, since the close() and unlink() below may change errno before the message is
    // made.
    int code = errno;
    if (ok && existed && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ok = false;
        code = errno;
    }
    // close() may be the first to report a write that failed late, so its result counts as well,
    // unless an earlier error is already held.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        setAtomicFileError(error, QStringLiteral("%1 cannot be written: %2").arg(path, errnoTextOf(code)));
    }
    return ok;
}

} // namespace

bool AtomicFile::replace(const QString &path, const QByteArray &bytes, Flush flush, QString *error)
{
    const QFileInfo info(path);
    // A rename would replace the link itself and leave the file it points to as it was, so links
    // are refused before anything is written.
    if (info.isSymLink() || info.isDir()) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be replaced.").arg(path));
        return false;
    }
    if (flush == Flush::None)
        return replaceUnflushed(path, bytes, error);
    // QSaveFile writes to a temporary file too; the target changes in commit(), and each return
    // before it leaves the old contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool AtomicFile::copyInto(const QString &folder, const QString &from, Flush flush, QString *copy, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    // O_NONBLOCK keeps open() from waiting for a writer when `from` is a named pipe; the test for
    // a regular file then turns the pipe away.
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat before;
    if (in < 0 || ::fstat(in, &before) != 0 || !S_ISREG(before.st_mode)) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be read: %2").arg(from, in < 0 ? errnoTextOf(errno)
                                                                                           : QStringLiteral("not a file")));
        if (in >= 0)
            ::close(in);
        return false;
    }
    QByteArray temp;
    const int out = openFreshFile(QFile::encodeName(folder) + "/.copy.", &temp);
    if (out < 0) {
        setAtomicFileError(error, QStringLiteral("No copy can be written in %1: %2").arg(folder, errnoTextOf(errno)));
        ::close(in);
        return false;
    }
    bool ok = copyFileRange(in, out, before.st_size);
    int code = errno;
    struct stat after;
    // Exactly the size seen at the start was copied, so a file that grew or was rewritten
    // meanwhile shows up only in this second look at its state.
    const bool changed = ok && (::fstat(in, &after) != 0 || !sameFileState(before, after));
    ::close(in);
    // The flush is skipped for a copy that is about to be thrown away.
    if (ok && !changed && flush == Flush::ToDisk && ::fsync(out) != 0) {
        ok = false;
        code = errno;
    }
    if (::close(out) != 0 && ok && !changed) {
        ok = false;
        code = errno;
    }
    if (!ok || changed) {
        ::unlink(temp.constData());
        setAtomicFileError(error, changed || code == 0
                                      ? QStringLiteral("%1 changed while it was copied.").arg(from)
                                      : QStringLiteral("%1 cannot be copied: %2").arg(from, errnoTextOf(code)));
        return false;
    }
    *copy = QFile::decodeName(temp);
    return true;
}

bool AtomicFile::moveOver(const QString &copy, const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isDir()) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be replaced.").arg(path));
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray temp = QFile::encodeName(copy);
    struct stat old;
    // The permissions are set before the rename, so the new file never stands at `path` with other
    // ones. With no old file stat() fails and the copy keeps its own.
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode) && ::chmod(temp.constData(), old.st_mode & 07777) != 0) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be written: %2").arg(path, errnoTextOf(errno)));
        return false;
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be written: %2").arg(path, errnoTextOf(errno)));
        return false;
    }
    return true;
}
