/*
 * Reads one file into memory under a size limit, judging the opened descriptor rather than the
 * path. It opens without blocking, refuses what is not a regular file or is too large, then reads
 * pieces of at most 1 MiB, asking the progress function before each. The caller's buffer is set
 * only on success.
 */
#include "platform/ImportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

bool ImportFile::read(const QString &path, qint64 maxBytes, QByteArray *out, QString *error, const Progress &progress)
{
    const QString name = QFileInfo(path).fileName();
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Not blocking: opening a FIFO would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("\"%1\" cannot be read: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    // Closes the descriptor on every way out, including the early returns below.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    // Asking the descriptor ties the type and size to the file that was opened, even if the path
    // is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        return fail(QStringLiteral("\"%1\" cannot be read: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("\"%1\" is not a file (it is a folder, a device or a pipe), so it was not read.").arg(name));
    const qint64 size = qint64(st.st_size);
    if (size > maxBytes)
        return fail(QStringLiteral("\"%1\" is %2, more than the %3 an import can read, so it was not read.")
                        .arg(name, sizeText(size), sizeText(maxBytes)));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QByteArray bytes;
    // The extra byte leaves room for the last read, the one that returns 0 at the end of the file.
    bytes.reserve(size + 1);
    constexpr qint64 chunk = 1024 * 1024;
    for (;;) {
        if (progress && !progress(bytes.size(), size))
            return fail(kCancelled);
        const qsizetype at = bytes.size();
        // One byte past the limit shows a file that grew while it was read.
        // Reads stay within what was reserved while it lasts: the end of the
        // file costs no copy of all that came before.
        const qint64 room = bytes.capacity() - at;
        // With a limit of 10, a file of exactly 10 bytes still gets a 1-byte read that finds the
        // end; once 11 bytes have arrived, nothing more is wanted and the file is refused.
        const qint64 want = std::min<qint64>(room > 0 ? std::min(room, chunk) : chunk, maxBytes + 1 - at);
        if (want <= 0)
            return fail(QStringLiteral("\"%1\" grew past %2 while it was read, so it was not imported.")
                            .arg(name, sizeText(maxBytes)));
        bytes.resize(at + want);
        const ssize_t n = ::read(fd, bytes.data() + at, size_t(want));
        if (n < 0 && errno == EINTR) {
            // Drops the space added for the interrupted read, so it is not counted as data.
            bytes.resize(at);
            continue;
        }
        if (n < 0)
            return fail(QStringLiteral("\"%1\" cannot be read: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        // A read may return less than asked; the buffer is cut to what came.
        bytes.resize(at + n);
        if (n == 0)
            break;
    }
    // The answer is ignored here, as the whole file has been read.
    if (progress)
        progress(bytes.size(), size);
    if (out)
        *out = bytes;
    return true;
}
