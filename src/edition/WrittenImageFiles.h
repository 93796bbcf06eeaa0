#pragma once
// Picture files this process wrote, by path: what was written and how the
// file looked right after. A later write of the same picture to a file still
// as it was left is skipped, so saving a page again does not encode every
// camera photo on it once more.
#include <QImage>
#include <QString>

namespace writtenimages {

// What a file holds: the picture (QImage::cacheKey, which changes with every
// change to its pixels), its size, and the kind of copy (original, retina).
struct Content
{
    qint64 pictureKey = 0;
    QSize pictureSize;
    int copyWidth = 0;
    QByteArray format;

    bool operator==(const Content &) const = default;
};

Content contentOf(const QImage &picture, int copyWidth, const QByteArray &format);

// True when the file at `path` was written by this process with `content`
// and has not changed since (same size and modification time).
bool isUpToDate(const QString &path, const Content &content);
// Notes that `path` now holds `content`; an empty content forgets the path.
void noteWritten(const QString &path, const Content &content);
void forget(const QString &path);

// The record the three above keep; any thread.
class Written
{
    friend bool isUpToDate(const QString &path, const Content &content);
    friend void noteWritten(const QString &path, const Content &content);
    friend void forget(const QString &path);
    // The files noted, behind a mutex: written by noteWritten and forget.
    // Process-wide: kept by path, as a file is the same for every window.
    struct Files;
    static Files s_files;
};

} // namespace writtenimages
