/*
 * Walks a folder tree twice: the first pass only counts, so that the second, which tests and
 * records entries, can report its position against a total. Both passes share the same filters,
 * otherwise position and total would not count the same things. Matches are kept in walk order;
 * sorting and the summary are separate steps on the finished list. A cancelled scan returns early
 * with its flag set and whatever it had gathered so far.
 */
#include "media/MediaScan.h"

#include "media/FileSizes.h"
#include "edition/EditionSettings.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace MediaScan {

namespace {

// QDir leaves out hidden and system entries unless they are asked for; "." and ".." must stay out
// or they would inflate the count.
constexpr auto kWalkFilters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// A null flag means the scan cannot be stopped. Relaxed order is enough, since no other data is
// read on the strength of the flag.
bool scanStopped(const std::atomic_bool *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

ZibFileHelper recordFor(const QString &path, const QDateTime &date, const QString &displayFormat)
{
    ZibFileHelper record;
    record.filePath = path;
    record.fileModDate = date;
    record.fileModDateString = QLocale().toString(date, displayFormat);
    // The C locale keeps the digits ASCII whatever the user's locale is: 5 March 2015 gives
    // "20150305".
    record.fileModDateString_fileNameFormat = QLocale::c().toString(date, QStringLiteral("yyyyMMdd"));
    return record;
}

} // namespace

Kind kindForEdition(const EditionSettings &edition)
{
    // The order decides when several flags are set: the catalogue wins over both galleries, and
    // photos win over videos.
    if (edition.fileCatalogEdition)
        return Kind::Folders;
    if (edition.videoGalleryEdition && !edition.photoGalleryEdition)
        return Kind::Videos;
    return Kind::Photos;
}

bool isPhotoExtension(const QString &suffix)
{
    static const QStringList list = {QStringLiteral("jpg"), QStringLiteral("JPG"), QStringLiteral("jpeg"),
                                     QStringLiteral("JPEG"), QStringLiteral("png"), QStringLiteral("PNG"),
                                     QStringLiteral("gif"), QStringLiteral("GIF")};
    return list.contains(suffix);
}

bool isVideoExtension(const QString &suffix)
{
    static const QStringList list = {QStringLiteral("mp4"), QStringLiteral("MP4"), QStringLiteral("ogg"),
                                     QStringLiteral("OGG"), QStringLiteral("webm"), QStringLiteral("WEBM"),
                                     QStringLiteral("MOV"), QStringLiteral("mov"), QStringLiteral("AVI"),
                                     QStringLiteral("avi")};
    return list.contains(suffix);
}

int progressInterval(int total)
{
    return total > 1000 ? 50 : 10;
}

QDateTime mediaDate(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    const QDateTime born = info.birthTime();
    // A copied file can be born after its last change: born 2020 and modified 2015 gives 2015.
    // Without a valid birth time the modification time is used.
    if (born.isValid() && (!modified.isValid() || born < modified))
        return born;
    return modified;
}

Result countNumberOfFiles(const QString &folder, Kind kind, const Progress &progress, const std::atomic_bool *cancel)
{
    Result result;
    {
        QDirIterator count(folder, kWalkFilters, QDirIterator::Subdirectories);
        while (count.hasNext()) {
            count.next();
            ++result.total;
            // The flag is looked at once per 256 entries (256, 512, ...). Stopping here leaves a
            // partial total and no files.
            if ((result.total & 0xff) == 0 && scanStopped(cancel)) {
                result.cancelled = true;
                return result;
            }
        }
    }
    const int interval = progressInterval(result.total);
    QDirIterator walk(folder, kWalkFilters, QDirIterator::Subdirectories);
    int position = 0;
    while (walk.hasNext()) {
        const QString path = walk.next();
        // Counted before any entry is skipped, because the total includes skipped entries too.
        ++position;
        if (scanStopped(cancel)) {
            result.cancelled = true;
            return result;
        }
        const QFileInfo info = walk.fileInfo();
        // A link is walked past: collecting it would list its target twice.
        if (info.isSymLink() || !info.exists())
            continue;
        // Folders are dealt with before any suffix test, so a folder named "trip.jpg" is not taken
        // for a photo.
        if (info.isDir()) {
            if (kind != Kind::Folders)
                continue;
            ZibFileHelper record = recordFor(path, info.lastModified(), QStringLiteral("MMM dd yyyy"));
            record.fileSizeBytes = FileSizes::sizeOfFolder(path);
            record.fileSize = FileSizes::byteCountString(record.fileSizeBytes);
            result.files.append(record);
            // Only a match reports, and only when it lands on a multiple: with an interval of 10,
            // a match at 20 reports and one at 21 does not.
            if (progress && position % interval == 0)
                progress(position, result.total, QStringLiteral("Found %1 folders").arg(result.files.size()));
        } else if (kind == Kind::Photos) {
            if (!isPhotoExtension(info.suffix()))
                continue;
            result.files.append(recordFor(path, mediaDate(path), QStringLiteral("MMM dd yyyy HH:mm:ss")));
            if (progress && position % interval == 0)
                progress(position, result.total, QStringLiteral("Found %1 supported files").arg(result.files.size()));
        } else if (kind == Kind::Videos) {
            if (!isVideoExtension(info.suffix()))
                continue;
            result.files.append(recordFor(path, mediaDate(path), QStringLiteral("MMM dd yyyy")));
            if (progress)
                progress(position, result.total, QStringLiteral("Found %1 supported files").arg(result.files.size()));
        }
    }
    return result;
}

void sortForKind(ZibFileList &files, Kind kind)
{
    // Stable sorting keeps walk order among equal dates or sizes.
    if (kind == Kind::Photos)
        std::stable_sort(files.begin(), files.end(),
                         [](const ZibFileHelper &a, const ZibFileHelper &b) { return a.fileModDate < b.fileModDate; });
    else if (kind == Kind::Folders)
        std::stable_sort(files.begin(), files.end(),
                         [](const ZibFileHelper &a, const ZibFileHelper &b) { return a.fileSizeBytes > b.fileSizeBytes; });
}

QString summaryText(const ZibFileList &files)
{
    if (files.isEmpty())
        return QString();
    // The list must not be empty here, as both iterators are dereferenced. Records are compared by
    // date, and their display strings are used only for the text.
    auto [earliest, latest] = std::minmax_element(files.begin(), files.end(), [](const auto &a, const auto &b) {
        return a.fileModDate < b.fileModDate;
    });
    return QStringLiteral("Total count: %1\nEarliest date: %2\nLatest date: %3")
        .arg(files.size())
        .arg(earliest->fileModDateString, latest->fileModDateString);
}

} // namespace MediaScan
