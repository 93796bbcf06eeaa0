#pragma once
// Hostile zip archives written byte by byte, in milliseconds: a bomb's
// deflate stream is one compressed run of zeros repeated, so a gigabyte
// costs a kilobyte and no compression time.
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace testsupport {

struct ZipEntry
{
    QString name;
    QByteArray data;
};

// Writes `path`: the `plain` entries (deflated), then `bombName` holding
// `size` zero bytes (below 4 GiB) whose headers state `statedSize`, the true
// size when negative. False when the file cannot be written.
bool writeZeroBomb(const QString &path, const QList<ZipEntry> &plain, const QString &bombName, quint64 size,
                   qint64 statedSize = -1);

// Writes `path` holding `entries` (deflated), in order. Empty entries cost
// nothing, so an archive of twenty thousand is made at once.
bool writeZip(const QString &path, const QList<ZipEntry> &entries);

} // namespace testsupport
