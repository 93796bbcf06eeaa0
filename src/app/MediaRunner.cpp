/*
 * Scans media folders and generates galleries on worker threads, one run at a time, and handles
 * the results on the main thread. beginRun() marks the run, makes its cancel flag and shows the
 * progress window; endRun() undoes this. A worker posts its result back as a queued call, which
 * acts only while its flag is still m_cancel. selectInputPhotoFolder() leads to startScan() and
 * scanDone(), which keeps the files in members and goes on to generateGallery() or, in some
 * editions, to the photo page settings and generatePhotoPages().
 */
#include "app/MediaRunner.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "media/GalleryGenerator.h"
#include "media/MediaScan.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "platform/Workspace.h"
#include "site/SiteSession.h"
#include "widgets/SegmentedControl.h"
#include "window/SKTWindowController.h"
#include "window/media/PhotoCollectionBuilder.h"
#include "window/media/AddPhotoSettingsWindowController.h"
#include "window/media/FileCatalogSettingsWindowController.h"
#include "window/media/PhotoCatalogSettingsWindowController.h"
#include "window/dialogs/ProgressWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QThread>
#include <QUrl>

// Travels from the worker to the main thread in a shared_ptr, so copying the queued call copies a
// pointer and not the file list.
struct MediaScanOutcome
{
    ZibFileList files;
};

namespace {

// Worker steps reach the progress window on the main thread, in order.
MediaScan::Progress progressReporter(const std::shared_ptr<std::atomic_bool> &cancel)
{
    // The flag is captured by value, so it lives as long as the worker can report. Once it is set
    // no more steps are sent, which keeps a worker that is winding down from writing into the next
    // run's progress.
    return [cancel](int position, int total, const QString &text) {
        if (!cancel->load())
            DataCentre::updateProgressBar(position, total, text);
    };
}

// The work runs off the main thread, so it must carry copies of what it needs and not read the
// runner's members.
template <typename Work>
void runOnWorker(MediaRunner *owner, Work work)
{
    QThread *thread = QThread::create(std::move(work));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Queued behind the result the worker posted before it ended.
    QObject::connect(thread, &QThread::finished, owner, &MediaRunner::workerEnded, Qt::QueuedConnection);
    // Destroying the owner blocks until the worker has returned. With the thread as context, the
    // connection goes away when the thread object is deleted.
    QObject::connect(owner, &QObject::destroyed, thread, [thread] { thread->wait(); });
    thread->start();
}

// Decides where a finished scan leads: true offers to add the photos to an open website, false
// generates a gallery of its own.
bool chronalia()
{
    const EditionSettings &e = EditionSettings::shared();
    return e.photoGalleryEdition && !e.simplifiedGalleryEdition;
}

} // namespace

MediaRunner &MediaRunner::shared()
{
    // Made on first use and not deleted here, so it is not torn down among the other statics when
    // the program exits.
    static MediaRunner *runner = new MediaRunner;
    return *runner;
}

// Callers must have checked m_running. The flag is new for each run and not reset: a cancelled
// worker that is still busy keeps seeing its own flag set while the next run starts with a clear
// one.
std::shared_ptr<std::atomic_bool> MediaRunner::beginRun()
{
    m_running = true;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    DataCentre::showProgressIndicator();
    if (ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current()) {
        progress->setCancellable(true);
        // The connection can outlast the run, so it holds the flag weakly. If one progress window
        // serves several runs, it gathers a connection from each, and the comparison with m_cancel
        // lets only the current run's connection act.
        std::weak_ptr<std::atomic_bool> flag = m_cancel;
        connect(progress, &ProgressIndicatorWindowController::cancelRequested, this, [this, flag] {
            // The worker stops at its next item; its late result is dropped.
            if (auto cancel = flag.lock(); cancel && cancel == m_cancel) {
                // The run ends for the user at once, without waiting for the worker. Until another
                // run starts, m_cancel still matches, so the posted results also have to look at
                // m_running.
                cancel->store(true);
                endRun();
            }
        });
    }
    return m_cancel;
}

// May be called again for a run that is already over: a cancel ends the run, and scanDone() does
// so once more when the worker's result arrives. The check keeps the signal to one per run.
void MediaRunner::endRun()
{
    if (!m_running)
        return;
    // Cleared before the signal goes out, so a slot connected to runEnded can start the next run.
    m_running = false;
    DataCentre::dismissProgressIndicator();
    Q_EMIT runEnded();
}

void MediaRunner::selectInputPhotoFolder(QWidget *settingsWindow, SKTWindowController *document)
{
    if (m_running)
        return;
    const QString folder = FilePanel::chooseFolder(localized("Choose a folder of media"));
    if (folder.isEmpty())
        return;
    startScan(folder, settingsWindow, document);
}

void MediaRunner::startScan(const QString &folder, QWidget *settingsWindow, SKTWindowController *document)
{
    // Checked here too, because generateGallery() calls this directly, without the folder dialog.
    if (m_running)
        return;
    // scanDone() gets only the folder and the result, so the window and document are remembered
    // now. The document is null when the scan starts from generateGallery().
    m_settingsWindow = settingsWindow;
    m_document = document;
    const std::shared_ptr<std::atomic_bool> cancel = beginRun();
    // Worked out before the worker starts, so that the shared settings are read on the main
    // thread.
    const MediaScan::Kind kind = MediaScan::kindForEdition(EditionSettings::shared());
    QPointer<MediaRunner> self(this);
    runOnWorker(this, [self, cancel, folder, kind] {
        MediaScan::Result result = MediaScan::countNumberOfFiles(folder, kind, progressReporter(cancel), cancel.get());
        MediaScan::sortForKind(result.files, kind);
        if (!self)
            return;
        auto outcome = std::make_shared<MediaScanOutcome>(MediaScanOutcome{std::move(result.files)});
        // A cancel that comes after the count, while the files are being sorted, still counts.
        const bool cancelled = result.cancelled || cancel->load();
        QMetaObject::invokeMethod(
            self.data(),
            [self, cancel, folder, cancelled, outcome] {
                // A result whose flag is no longer current belongs to an earlier run and must not
                // end or fill the present one.
                if (self && cancel == self->m_cancel)
                    self->scanDone(folder, cancelled, *outcome);
            },
            Qt::QueuedConnection);
    });
}

void MediaRunner::scanDone(const QString &folder, bool cancelled, const MediaScanOutcome &outcome)
{
    // Covers both a scan that reports itself cancelled and one whose run the user has already
    // ended. The files of the scan before stay in place.
    if (cancelled || !m_running) {
        endRun();
        return;
    }
    // Only a finished scan replaces the previous one.
    m_scannedMediaFiles = outcome.files;
    m_scannedFolderURL = QUrl::fromLocalFile(folder);
    // Ties the files to the window that asked for them, so that generateGallery() does not use one
    // window's scan for another catalogue window.
    m_scannedFor = m_settingsWindow;
    // Must come before the alerts and the next step: generateGallery() returns at once while
    // m_running is set.
    endRun();
    const ZibFileList &files = m_scannedMediaFiles;
    if (files.isEmpty()) {
        Alert::run(localized("Summary"), localized("Did not find any supported files in this folder"),
                   {localized("Cancel")});
        return;
    }
    if (Alert::run(localized("Summary"), MediaScan::summaryText(files), {localized("Next"), localized("Cancel")})
        != Alert::FirstButton)
        return;
    if (chronalia()) {
        showAddPhotoSettings();
        return;
    }
    generateGallery(m_settingsWindow);
}

void MediaRunner::generateGallery(QWidget *settingsWindow)
{
    if (m_running)
        return;
    const EditionSettings &e = EditionSettings::shared();
    auto *catalog = qobject_cast<FileCatalogSettingsWindowController *>(settingsWindow);
    auto *photo = qobject_cast<PhotoCatalogSettingsWindowController *>(settingsWindow);
    // Null or some other kind of window leaves both pointers null, and the edition then picks. At
    // most one of them stays set, so from here on a non-null catalog means a file catalogue.
    if (!catalog && !photo) {
        catalog = qobject_cast<FileCatalogSettingsWindowController *>(m_catalogWindow.data());
        photo = PhotoCatalogSettingsWindowController::shared();
        if (e.fileCatalogEdition)
            photo = nullptr;
        else
            catalog = nullptr;
    }
    if (!catalog && !photo) {
        Alert::run(localized("Catalog not generated"), localized("Choose the output folder first."), {localized("OK")});
        return;
    }
    // A catalogue window without a scan of folders catalogues its own folder;
    // a new, empty one says what it needs first.
    if (catalog && (m_scannedFor != catalog || m_scannedMediaFiles.isEmpty())) {
        // Only subfolders count, hidden ones included; loose files alone do not give a catalogue
        // anything to work on.
        if (QDir(catalog->openWebsiteFolderPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()) {
            if (Alert::run(localized("No folder to catalog"),
                           QStringLiteral("The folder \"%1\" holds no folders to catalog yet.\n\nChoose the folder "
                                          "to catalog with \"Select Folder...\".")
                               .arg(QDir::toNativeSeparators(catalog->openWebsiteFolderPath)),
                           {localized("Select Folder..."), localized("Cancel")})
                == Alert::FirstButton)
                selectInputPhotoFolder(catalog, nullptr);
            return;
        }
        // When the scan finds files and the user goes on, scanDone() calls back in here. By then
        // m_scannedFor is this window, so the second pass generates. An empty scan stops in
        // scanDone(), so the two do not call each other endlessly.
        startScan(catalog->openWebsiteFolderPath, catalog, nullptr);
        return;
    }
    // Reached without files only for the photo window, since the catalogue case has returned
    // above.
    if (m_scannedMediaFiles.isEmpty()) {
        Alert::run(localized("Summary"), localized("Did not find any supported files in this folder"),
                   {localized("Cancel")});
        return;
    }
    // Everything the worker needs is read here, on the main thread.
    GalleryGenerator::Settings settings;
    settings.prefix = e.pageNamePrefix.isEmpty() ? QStringLiteral("photo") : e.pageNamePrefix;
    settings.editionName = e.editionName();
    settings.scannedFolder = m_scannedFolderURL.toLocalFile();
    GalleryGenerator::Kind kind = GalleryGenerator::Kind::Photo;
    if (catalog) {
        kind = GalleryGenerator::Kind::Catalog;
        settings.outputFolder = catalog->openWebsiteFolderPath;
        settings.threshold = catalog->selectedThreshold();
        settings.thresholdLabel = catalog->selectedSegmentLabel();
        // Kept as the segment's index so that launchSimplifiedWindowController() can set the
        // control the same way again.
        settings.skipSegment = catalog->skipFolderSizeSegmentedControl->selectedSegment();
    } else {
        // An edition flagged for both photos and videos makes photo pages; video pages need the
        // video flag alone.
        kind = e.videoGalleryEdition && !e.photoGalleryEdition ? GalleryGenerator::Kind::Video
                                                               : GalleryGenerator::Kind::Photo;
        // The window supplies the full set, then the prefix, edition name and scanned folder
        // worked out above replace its own values.
        GalleryGenerator::Settings shown = photo->settings();
        shown.prefix = settings.prefix;
        shown.editionName = settings.editionName;
        shown.scannedFolder = settings.scannedFolder;
        settings = shown;
    }
    // The worker gets its own copy, because after a cancel a new scan may replace the member while
    // the old worker is still finishing.
    const ZibFileList files = m_scannedMediaFiles;
    const std::shared_ptr<std::atomic_bool> cancel = beginRun();
    QPointer<MediaRunner> self(this);
    runOnWorker(this, [self, cancel, files, settings, kind] {
        const MediaScan::Progress progress = progressReporter(cancel);
        GalleryGenerator::Result result;
        switch (kind) {
        case GalleryGenerator::Kind::Photo:
            result = GalleryGenerator::generatePhotoGalleryCode(files, settings, progress, cancel.get());
            break;
        case GalleryGenerator::Kind::Video:
            result = GalleryGenerator::generateVideoGalleryCode(files, settings, progress, cancel.get());
            break;
        case GalleryGenerator::Kind::Catalog:
            result = GalleryGenerator::generateFileGalleryCode(files, settings, progress, cancel.get());
            break;
        }
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, cancel, result, settings] {
                // After a cancel nothing below may run: no settings are kept, no alert appears and
                // no page is opened.
                if (!self || cancel != self->m_cancel || !self->m_running)
                    return;
                // Ends the run before any alert, so the progress window is not left up behind a
                // question to the user.
                self->endRun();
                if (result.cancelled || cancel->load())
                    return;
                // Opened again, after a restart too, the gallery comes back
                // with the settings it was made with.
                if (result.pagesWritten > 0 && !GalleryGenerator::keepSettings(settings.outputFolder, settings))
                    qCWarning(lcPlatform) << "could not keep the gallery's settings in" << settings.outputFolder;
                // Names at most ten files, to keep the alert readable when many fail.
                if (!result.failures.isEmpty())
                    Alert::run(localized("Gallery not complete"),
                               localized("These files could not be written:") + u'\n'
                                   + result.failures.mid(0, 10).join(u'\n'),
                               {localized("OK")});
                // Also reached after failures, so the pages that were written can still be opened.
                if (result.pagesWritten > 0)
                    self->launchGallery(result.firstPage);
            },
            Qt::QueuedConnection);
    });
}

void MediaRunner::launchGallery(const QString &firstPage)
{
    if (Alert::inform(localized("Done!"), QStringLiteral("Saved at selected path:\n %1").arg(firstPage),
                      {localized("Launch Now"), localized("Dismiss")})
        == Alert::FirstButton)
        Workspace::openURL(QUrl::fromLocalFile(firstPage));
}

// With no kept settings the window opens with its own defaults, with readable ones it shows those,
// and with damaged ones it tells the user first and then shows standard settings.
QWidget *MediaRunner::launchSimplifiedWindowController(const QString &outputFolder)
{
    GalleryGenerator::Settings kept;
    QString why;
    const GalleryGenerator::KeptState state = GalleryGenerator::readKeptSettings(outputFolder, &kept, &why);
    if (state == GalleryGenerator::KeptState::Damaged) {
        tellDamagedSettings(outputFolder, why);
        // Starts afresh so that nothing the failed read may have left in kept reaches the window.
        kept = GalleryGenerator::Settings{};
        kept.title = localized("My Gallery");
    }
    // A gallery's window shows what it was made with, or the standard
    // settings where those cannot be read.
    const bool reopened = state != GalleryGenerator::KeptState::None;
    if (EditionSettings::shared().fileCatalogEdition) {
        // One catalogue window is held at a time. It is also the one generateGallery() falls back
        // on when it is called without a settings window.
        if (m_catalogWindow)
            m_catalogWindow->close();
        auto *window = new FileCatalogSettingsWindowController(outputFolder);
        if (reopened)
            window->skipFolderSizeSegmentedControl->setSelectedSegment(kept.skipSegment);
        m_catalogWindow = window;
        window->show();
        window->raise();
        return window;
    }
    PhotoCatalogSettingsWindowController *window = PhotoCatalogSettingsWindowController::showShared(outputFolder);
    // Without kept settings the shared window stays as showShared() left it.
    if (reopened)
        window->showSettings(kept);
    return window;
}

// Only the state matters here, so no settings are asked for.
bool MediaRunner::holdsGallery(const QString &folder)
{
    // Settings that cannot be read still mark the folder as a gallery.
    return GalleryGenerator::readKeptSettings(folder, nullptr) != GalleryGenerator::KeptState::None;
}

void MediaRunner::tellDamagedSettings(const QString &folder, const QString &why)
{
    // Moved before the alert is shown, so the text can say where the file went; an empty name
    // means the move failed.
    const QString aside = GalleryGenerator::setDamagedSettingsAside(folder);
    qCWarning(lcPlatform) << "the gallery settings in" << folder << "cannot be read:" << why << "kept as" << aside;
    const QString kept = aside.isEmpty()
                             ? QStringLiteral("The file could not be moved aside; it is left as it is, and this "
                                              "gallery's settings will not be kept until it is removed.")
                             : QStringLiteral("The file is kept as \"%1\".").arg(QDir::toNativeSeparators(aside));
    // The three texts go in through one arg() call, so a "%1" inside a path or the reason is not
    // taken for a placeholder.
    Alert::run(localized("The gallery's settings could not be read"),
               QStringLiteral("The settings of the gallery in \"%1\" could not be read (%2), so it opens with the "
                              "standard settings; its pages and media are as they were.\n\n%3")
                   .arg(QDir::toNativeSeparators(folder), why, kept),
               {localized("OK")});
}

void MediaRunner::showAddPhotoSettings()
{
    AddPhotoSettingsWindowController *window = AddPhotoSettingsWindowController::showShared();
    // The window is shared and can be shown many times. Without the unique connection each showing
    // would add another, and one press would call generatePhotoPages() several times.
    connect(window, &AddPhotoSettingsWindowController::generatePhotoPages, this, &MediaRunner::generatePhotoPages,
            Qt::UniqueConnection);
}

void MediaRunner::generatePhotoPages()
{
    AddPhotoSettingsWindowController *settings = AddPhotoSettingsWindowController::shared();
    if (m_running || !settings)
        return;
    // The document is the one remembered when the scan started, and it may be null or have no
    // website open by now.
    if (!m_document || m_document->siteSession().openWebsiteFolderPath.isEmpty()) {
        Alert::run(localized("No website open"), localized("Please open a website to add the photos to."),
                   {localized("OK")});
        return;
    }
    PhotoCollectionBuilder::Options options;
    options.thumbnail = settings->thumbnailCheckbox->isChecked();
    options.filepath = settings->filepathCheckbox->isChecked();
    options.timestamp = settings->timestampCheckbox->isChecked();
    PhotoCollectionBuilder *builder =
        PhotoCollectionBuilder::start(m_document, m_scannedMediaFiles, options);
    // Without a builder nothing has started, so m_running must stay clear or later runs would be
    // refused.
    if (!builder)
        return;
    // The flag is set by hand because beginRun() would show a progress window and make a cancel
    // flag that this run does not use; the end is done by hand to match. The finished signal has
    // to come after start() returns, since an earlier one would be missed and leave m_running set.
    m_running = true;
    connect(builder, &PhotoCollectionBuilder::finished, this, [this] {
        m_running = false;
        Q_EMIT runEnded();
    });
}
