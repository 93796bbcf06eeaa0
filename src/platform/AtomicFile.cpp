#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setAtomicFileError(QString *error, const QString &text)
{
    if (error && error->isEmpty())
        *error = text;
}

QString errnoTextOf(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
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

// QSaveFile without its flush: a temporary file beside the target, renamed
// over it once whole.
bool replaceUnflushed(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    struct stat old;
    const bool existed = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    const QByteArray base = QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + '.';
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = base + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // 0666 less the umask, as a file made anew gets.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be written: %2").arg(path, errnoTextOf(errno)));
        return false;
    }
    bool ok = writeAll(fd, bytes);
    int code = errno;
    if (ok && existed && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ok = false;
        code = errno;
    }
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
    if (info.isSymLink() || info.isDir()) {
        setAtomicFileError(error, QStringLiteral("%1 cannot be replaced.").arg(path));
        return false;
    }
    if (flush == Flush::None)
        return replaceUnflushed(path, bytes, error);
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
