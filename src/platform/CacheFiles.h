#pragma once
#include <QByteArray>
#include <QFileInfo>
#include <QString>

namespace CacheFiles {

// The application's folder in the user cache folder (<cache>/zib); empty
// when the machine gives no cache folder.
QString root();

// A file in the user cache folder (<cache>/zib/<folder>/) named by `key`
// (what the kept file depends on); empty when the machine gives no cache folder.
QString pathForKey(const QString &folder, const QByteArray &key, const QString &suffix = {});

// A file in the user cache folder (<cache>/zib/<folder>/) made from `source`:
// named by the source's path, size and time, and by `variant` (what else the
// made file depends on), so a changed source never finds an old copy. Empty
// when the machine gives no cache folder.
QString pathFor(const QString &folder, const QFileInfo &source, const QByteArray &variant, const QString &suffix);

// A file's size and modification time in milliseconds since the epoch,
// "size\ntime", as the names above use them: read in one call and without the
// local time zone (asking Qt for the time reads the zone file twice).
QByteArray stamp(const QString &path);

} // namespace CacheFiles
