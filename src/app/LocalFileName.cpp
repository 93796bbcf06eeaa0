#include "app/LocalFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <climits>
#include <unistd.h>

namespace LocalFileName {

bool readable(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

QString shown(const QByteArray &name)
{
    return QFile::decodeName(name);
}

QByteArray ofFileAddress(const QString &address)
{
    const QUrl url(address);
    if (!url.isLocalFile())
        return {};
    // The escapes stand for the file system's bytes, text or not.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QByteArray absolute(const QByteArray &name)
{
    if (name.isEmpty() || name.startsWith('/'))
        return name;
    if (readable(name))
        return QFile::encodeName(QFileInfo(QFile::decodeName(name)).absoluteFilePath());
    // The current folder as bytes too: its name may be no text either.
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return QFile::encodeName(QDir::currentPath()) + '/' + name;
    QByteArray out(folder);
    if (!out.endsWith('/'))
        out += '/';
    return out + name;
}

} // namespace LocalFileName
