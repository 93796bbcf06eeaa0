#include "edition/WrittenImageFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace writtenimages {

namespace {

struct Entry
{
    Content content;
    qint64 fileSize = -1;
    QDateTime modified;
};

QMutex &lock()
{
    static QMutex m;
    return m;
}

QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> h;
    return h;
}

QString keyOf(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

Content contentOf(const QImage &picture, int copyWidth, const QByteArray &format)
{
    return {picture.cacheKey(), picture.size(), copyWidth, format};
}

bool isUpToDate(const QString &path, const Content &content)
{
    if (content.pictureKey == 0)
        return false;
    const QFileInfo info(path);
    QMutexLocker guard(&lock());
    const auto it = entries().constFind(keyOf(path));
    if (it == entries().constEnd())
        return false;
    return it->content == content && info.isFile() && info.size() == it->fileSize
           && info.lastModified() == it->modified;
}

void noteWritten(const QString &path, const Content &content)
{
    const QFileInfo info(path);
    QMutexLocker guard(&lock());
    if (content.pictureKey == 0 || !info.isFile()) {
        entries().remove(keyOf(path));
        return;
    }
    entries().insert(keyOf(path), {content, info.size(), info.lastModified()});
}

void forget(const QString &path)
{
    QMutexLocker guard(&lock());
    entries().remove(keyOf(path));
}

} // namespace writtenimages
