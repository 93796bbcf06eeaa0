#pragma once
// The media folder scan: walks a folder and everything below it, collecting
// the photos, videos or folders of the edition. Runs on any thread; reports
// progress through a callback and stops when asked.
#include "media/ZibFileHelper.h"

#include <QString>
#include <atomic>
#include <functional>

struct EditionSettings;

namespace MediaScan {

enum class Kind { Photos, Videos, Folders };

// The kind the edition collects; Photos when it names none.
Kind kindForEdition(const EditionSettings &edition);

// Exact-case extension lists: "Jpg" is neither a photo nor a video.
bool isPhotoExtension(const QString &suffix);
bool isVideoExtension(const QString &suffix);

// (position, total, text) as the progress window shows them.
using Progress = std::function<void(int, int, const QString &)>;

struct Result
{
    // Every item below the folder, matching or not.
    int total = 0;
    ZibFileList files;
    bool cancelled = false;
};

// Progress steps at positions that are multiples of this.
int progressInterval(int total);

// The scan of `folder`: hidden entries and package-like folders included,
// links to folders not followed, links themselves never collected.
Result countNumberOfFiles(const QString &folder, Kind kind, const Progress &progress = {},
                          const std::atomic_bool *cancel = nullptr);

// Photos oldest first, folders largest first, videos in walk order.
void sortForKind(ZibFileList &files, Kind kind);

// The earlier of birth time (where the file system keeps it) and modification time.
QDateTime mediaDate(const QString &path);

// The summary alert's text of a non-empty list.
QString summaryText(const ZibFileList &files);

} // namespace MediaScan
