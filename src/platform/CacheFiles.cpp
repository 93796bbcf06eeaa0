/*
 * Builds names for cached files out of hashes of what they depend on; it neither creates folders
 * nor reads or writes the files. pathFor() joins the source's path, stamp() and the variant into a
 * key, which pathForKey() hashes into a name under root().
 */
#include "platform/CacheFiles.h"
#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

QString CacheFiles::root()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/zib");
}

QString CacheFiles::pathForKey(const QString &folder, const QByteArray &key, const QString &suffix)
{
    const QString cache = root();
    if (cache.isEmpty())
        return {};
    return cache + QLatin1Char('/') + folder + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) + suffix;
}

QString CacheFiles::pathFor(const QString &folder, const QFileInfo &source, const QByteArray &variant,
                            const QString &suffix)
{
    // A source "/p/a.png" of 2048 bytes gives the key "/p/a.png\n2048\n<msecs>", followed by the
    // variant if there is one.
    QByteArray key = source.absoluteFilePath().toUtf8() + '\n' + stamp(source.absoluteFilePath());
    if (!variant.isEmpty())
        key += '\n' + variant;
    return pathForKey(folder, key, suffix);
}

QByteArray CacheFiles::stamp(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArrayLiteral("0\n0");
    // 12 s and 345678901 ns give 12345; the rest of the nanoseconds is dropped.
    const qint64 msecs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return QByteArray::number(qint64(st.st_size)) + '\n' + QByteArray::number(msecs);
}
