/*
 * Remembers, by absolute path, the content last written and the file's size and modification time,
 * so that a repeated write can be skipped. noteWritten must be called once the file is complete,
 * since it takes the size and time from disk for isUpToDate to compare later. One mutex guards the
 * process-wide table.
 */
#include "edition/WrittenImageFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace writtenimages {

// What this process wrote, by absolute path.
struct Written::Files
{
    struct Entry
    {
        Content content;
        qint64 fileSize = -1;
        QDateTime modified;
    };
    QMutex mutex;
    QHash<QString, Entry> entries;
};

Written::Files Written::s_files;

namespace {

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
    // A null QImage has cache key 0, so it never counts as written.
    if (content.pictureKey == 0)
        return false;
    const QFileInfo info(path);
    QMutexLocker guard(&Written::s_files.mutex);
    const auto it = Written::s_files.entries.constFind(keyOf(path));
    if (it == Written::s_files.entries.constEnd())
        return false;
    return it->content == content && info.isFile() && info.size() == it->fileSize
           && info.lastModified() == it->modified;
}

void noteWritten(const QString &path, const Content &content)
{
    const QFileInfo info(path);
    QMutexLocker guard(&Written::s_files.mutex);
    // A null picture or an absent file drops the old entry, so the next check asks for a write.
    if (content.pictureKey == 0 || !info.isFile()) {
        Written::s_files.entries.remove(keyOf(path));
        return;
    }
    Written::s_files.entries.insert(keyOf(path), {content, info.size(), info.lastModified()});
}

void forget(const QString &path)
{
    QMutexLocker guard(&Written::s_files.mutex);
    Written::s_files.entries.remove(keyOf(path));
}

} // namespace writtenimages
