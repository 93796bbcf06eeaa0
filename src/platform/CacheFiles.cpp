#include "platform/CacheFiles.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QStandardPaths>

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
    QByteArray key = source.absoluteFilePath().toUtf8() + '\n' + QByteArray::number(source.size()) + '\n'
        + QByteArray::number(source.lastModified().toMSecsSinceEpoch());
    if (!variant.isEmpty())
        key += '\n' + variant;
    return pathForKey(folder, key, suffix);
}
