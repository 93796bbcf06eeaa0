#pragma once
// The folder gallery generators: a paginated photo grid with a viewer, a
// video grid and a catalogue of folder sizes, written as static pages over
// Bootstrap 3.3.4 and jQuery 1.11.1, whose bundled copies are written beside
// the pages. Run on a worker thread with settings
// taken from the settings window on the main thread.
#include "media/MediaScan.h"

#include <QString>
#include <QStringList>
#include <atomic>

namespace GalleryGenerator {

enum class Kind { Photo, Video, Catalog };

struct Settings
{
    QString title;
    int perPage = 5;
    bool filename = false;
    bool timestamp = false;
    bool filePath = false;
    int theme = 0;
    int alignment = 0;
    bool copyMedia = false;
    // Dirvana: only folders bigger than this are listed.
    qint64 threshold = 0;
    QString thresholdLabel;
    QString outputFolder;
    QString prefix;
    QString editionName;
    QString scannedFolder;
    // Dirvana: the skip segment the threshold came from.
    int skipSegment = 0;
};

// What a gallery was made with, kept in its output folder so that opening
// the folder again (after a restart too) brings its settings back. Neither
// the output nor the media folder is kept: the file travels with the pages.
inline constexpr const char *kKeptSettingsFileName = ".gallery-settings.json";
// A damaged file there is never replaced.
bool keepSettings(const QString &outputFolder, const Settings &settings);
// The kept settings of the gallery in `outputFolder`; false when it holds none.
bool keptSettings(const QString &outputFolder, Settings *settings);
// Whether the folder's kept settings are there and read. Damaged: the file
// is there but holds no settings this program wrote (not JSON, cut short, a
// value of the wrong type, a NUL byte); `settings` is left as it was and
// `why` says what is wrong.
enum class KeptState { None, Read, Damaged };
KeptState readKeptSettings(const QString &outputFolder, Settings *settings, QString *why = nullptr);
// Moves the folder's damaged settings file aside, byte for byte, under a
// new name beside it; the path it has now, or empty when it could not.
QString setDamagedSettingsAside(const QString &outputFolder);

struct Result
{
    // The first page's path (written or not).
    QString firstPage;
    int pagesWritten = 0;
    // One line per copy or page that could not be written.
    QStringList failures;
    bool cancelled = false;
};

struct Theme
{
    QString band, page, text;
};
Theme themeFor(int segment);

QString bootstrapCssUrl();
QString bootstrapJsUrl();
QString jqueryUrl();
// The bundled copies of those libraries that a gallery written to a folder
// gets beside its pages (it must work with no network), by file name.
QStringList libraryFileNames();
// Copies the bundled libraries into `folder` where they are missing or
// differ; false, with the files named in `failures`, when one cannot be.
bool writeLibraries(const QString &folder, QStringList *failures);

// The address a page uses for a medium: the relative copy or a file URL,
// percent-encoded either way.
QString mediaAddress(const ZibFileHelper &file);

// Copies every file into "<output>/<prefix>/<prefix><i>.<ext>", replacing
// older copies, and records the relative path in updatedFilePath.
bool duplicatePhotoRepository(ZibFileList &files, const Settings &settings, const MediaScan::Progress &progress,
                              const std::atomic_bool *cancel, QStringList *failures);

Result generatePhotoGalleryCode(ZibFileList files, const Settings &settings, const MediaScan::Progress &progress = {},
                                const std::atomic_bool *cancel = nullptr);
Result generateVideoGalleryCode(ZibFileList files, const Settings &settings, const MediaScan::Progress &progress = {},
                                const std::atomic_bool *cancel = nullptr);
Result generateFileGalleryCode(const ZibFileList &files, const Settings &settings,
                               const MediaScan::Progress &progress = {}, const std::atomic_bool *cancel = nullptr);

} // namespace GalleryGenerator
