#pragma once
// Runs the media folder scan and the gallery generators of the gallery
// editions on a worker thread, with the shared progress window and its
// Cancel, and leads from the scan's summary to the edition's next step.
#include "media/ZibFileHelper.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>

class QWidget;
class SKTWindowController;

class MediaRunner : public QObject
{
    Q_OBJECT
public:
    static MediaRunner &shared();

    // Asks for a folder and scans it; `settingsWindow` is the window whose
    // settings the generator will read (null: the application's one).
    void selectInputPhotoFolder(QWidget *settingsWindow, SKTWindowController *document);
    void startScan(const QString &folder, QWidget *settingsWindow, SKTWindowController *document);
    // Writes the edition's gallery from the last scan; with no scan yet, a
    // catalogue window first scans its own folder.
    void generateGallery(QWidget *settingsWindow);
    // The settings window of a gallery's output folder: Dirvana's catalogue
    // window or the application's photo catalogue window, showing the
    // settings the folder's gallery was made with, if any.
    QWidget *launchSimplifiedWindowController(const QString &outputFolder);
    // Whether a gallery was made in `folder` (its settings are kept there,
    // readable or not).
    static bool holdsGallery(const QString &folder);

    bool isRunning() const { return m_running; }
    // The files of the last completed scan, which the gallery generators and
    // the photo pages read; a cancelled scan leaves them as they were.
    ZibFileList &scannedMediaFiles() { return m_scannedMediaFiles; }
    // The folder that scan read.
    const QUrl &scannedFolderURL() const { return m_scannedFolderURL; }

Q_SIGNALS:
    // A scan or a generator run ended (done, failed or cancelled).
    void runEnded();
    // A worker thread ended, its result (used or dropped) handled first.
    void workerEnded();

private:
    // Settings that cannot be read: kept aside and the user told; the
    // gallery opens with the standard settings.
    static void tellDamagedSettings(const QString &folder, const QString &why);
    std::shared_ptr<std::atomic_bool> beginRun();
    void endRun();
    void scanDone(const QString &folder, bool cancelled, const struct MediaScanOutcome &outcome);
    void launchGallery(const QString &firstPage);
    // Chronalia: the Add Photo Settings window, whose add button builds the
    // day pages in the document window the scan was chosen from.
    void showAddPhotoSettings();
    void generatePhotoPages();

    bool m_running = false;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QPointer<QWidget> m_settingsWindow;
    QPointer<SKTWindowController> m_document;
    QPointer<QWidget> m_catalogWindow;
    // The settings window the last finished scan was made for.
    QPointer<QWidget> m_scannedFor;
    // What that scan found, written when it ends.
    ZibFileList m_scannedMediaFiles;
    QUrl m_scannedFolderURL;
};
