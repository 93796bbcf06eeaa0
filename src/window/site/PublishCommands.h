#pragma once
// The document window's publishing, export and sharing commands: the
// publish commands (page or site, with or without pictures), the upload of
// chosen files, the run with the document's own progress window and its
// endings, the page and site exports and the share panel.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

#include "publish/UploadFTPS.h"
#include "publish/UploadRun.h"

class ConnectionLogWindowController;
class QTemporaryDir;
class PreferenceWindowController;
class ProgressIndicatorWindowController;
class SKTDocument;
class JobWindow;
class ShareWindowController;

class PublishCommands : public QObject
{
    Q_OBJECT
public:
    explicit PublishCommands(JobWindow &window);
    ~PublishCommands() override;

    // --- Publishing ---
    void publishSinglePageWithImages();
    void publishSinglePageNoImages();
    void prepforUpload();
    void publishWebsiteWithImages();
    void publishWebsiteNoImages();
    void publishAllPages();
    void selectDocumentsToUpload();
    // Shows the progress window and sends the document's list.
    void startUpload();
    // The picture of an image-map e-mail, sent to the remote path itself;
    // a good end emits mailPictureUploaded instead of the share window.
    void startMailPictureUpload(const QList<UploadItem> &items);
    void generateLinksToUploadedDocuments();
    void showConnectionLog();
    // The publishing settings sheet of the window, made on first use.
    void showPreferencesPanel();
    PreferenceWindowController *preferencesWindow() const;
    bool isUploading() const { return m_run.isRunning(); }
    bool isUploadingMailPicture() const { return m_mailPicture; }
    // Whether the last run ended because the user cancelled it.
    bool lastUploadCancelled() const { return m_run.wasCancelled(); }
    const QList<UploadItem> &uploadItems() const { return m_items; }

    // --- Exports ---
    void exportFileTo();
    void exportZip();
    void exportDesignFile();
    void exportPDFPage();
    void exportPNGPage();
    void exportJPEGPage();
    // The site's source files, written on a worker thread.
    void exportAllFileTo();
    bool isExportingSite() const { return m_siteExports > 0; }

    // --- Sharing ---
    void showShareWindowController();
    ShareWindowController *shareWindow() const;
    ProgressIndicatorWindowController *progressWindow() const;
    ConnectionLogWindowController *connectionLogWindow() const;

Q_SIGNALS:
    void mailPictureUploaded();
    // The end of a run: its success, after its alert or panel was shown.
    void uploadEnded(bool success);
    // The end of a site export, after its closing alert.
    void siteExportEnded(bool success);

private:
    SKTDocument &doc() const;
    QString pageFileName() const;
    // The published file name of a photo collection's index page; empty in
    // other editions or while the collection has none.
    QString collectionIndexPage() const;
    bool confirmUnsaved(bool allowTemplateViewer);
    bool formCheck();
    // Where this window's bar holds the form settings, as messages name it;
    // empty when no menu of the edition does.
    QString formSettingsPlace() const;
    // Form pages (their published file names) whose answers would reach no
    // one: no single response address. The current page only, or every page
    // of the open site.
    QStringList formPagesWithoutRecipient(bool wholeSite) const;
    // Asks before `pages` go out without a recipient; false on Cancel.
    // Remembered for the result's words.
    bool confirmFormsWithoutRecipient(const QStringList &pages);
    // The result's words on the remembered pages; empty when none.
    QString formsWithoutRecipientNote() const;
    QString settingsLines() const;
    void reportMissingPages(const QStringList &missing, bool *proceed);
    void updateProgressBar();
    void updateProgressBarDoneSuccess();
    // Also the end of a cancelled run.
    void updateProgressBarDoneFailed();
    void exportPageImage(int format);
    void sendShareLinkToClipboard();
    void sendShareImageToClipboard();
    void shareOnTwitter();
    void shareOnFacebook();
    void shareByEmail();
    void launchInSafari();
    void rateApp();
    void unavailable(const QString &what);

    static constexpr qint64 kProgressIntervalMs = 50;

    JobWindow &m_window;
    UploadRun m_run;
    QTimer m_progressTimer;
    QElapsedTimer m_progressShown;
    QList<UploadItem> m_items;
    bool m_mailPicture = false;
    // The published form pages the running whole-site upload sends; removed
    // when it ends.
    std::shared_ptr<QTemporaryDir> m_publishedForms;
    int m_siteExports = 0;
    QStringList m_formsWithoutRecipient;
    QPointer<PreferenceWindowController> m_preferences;
};
