#pragma once
// The shop window: the buttons from which the shop's windows open, the
// shop is published to the chosen server and its publishing settings are
// changed.
#include "publish/UploadRun.h"
#include "shop/ShopRecords.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class PreferenceWindowController;
class ProgressIndicatorWindowController;
class QPushButton;
class TransferSettings;
class WebPreviewWindowController;

class ShopSettingsWindowController : public QMainWindow
{
    Q_OBJECT
public:
    explicit ShopSettingsWindowController(QWidget *parent = nullptr);
    ~ShopSettingsWindowController() override;

    QPushButton *showProfileButton = nullptr;
    QPushButton *productsButton = nullptr;
    QPushButton *categoriesButton = nullptr;
    QPushButton *addProductButton = nullptr;
    QPushButton *addCategoryButton = nullptr;
    QPushButton *publishShopButton = nullptr;
    QPushButton *publishingSettingsButton = nullptr;
    Shop shop;

    // The remote folder, below the server's remote path, that holds the shop.
    static constexpr const char *kRemoteFolder = "shop";

    // Writes the pages into the shop folder; with a server in the
    // publishing settings, sends them there keeping their folders, else
    // tells where they are. Answers the home page's path (empty when
    // nothing could be published).
    QString publishShop();
    // Writes the pages and shows the home page in the preview window (in
    // the browser without a web engine); null when nothing could be shown.
    WebPreviewWindowController *previewShop();
    void showPublishingSettings();

    // The page last published, for whoever wants to look at it.
    QString lastHomePage() const { return m_lastHome; }
    // Also while the server is asked which of the shop's files it holds.
    bool isUploading() const { return m_check || m_run.isRunning(); }
    PreferenceWindowController *preferencesWindow() const;
    WebPreviewWindowController *previewWindow() const;

Q_SIGNALS:
    // A button whose command the application answers ("showShopProfile:" ...).
    void actionRequested(const QString &selector);
    // The end of an upload, after its closing alert.
    void uploadEnded(bool success);

private:
    struct ServerCheck;
    void serverChecked(const ServerCheck &check);
    // Sends the shop's files but `skipped`, then removes what it sent there
    // before and the shop no longer holds.
    void startUpload(const TransferSettings &settings, const QStringList &skipped);
    void uploadFinished(bool success, const QString &log);
    void showLog();

    QString m_lastHome;
    UploadRun m_run;
    QString m_server;    // the server of the run under way
    QStringList m_published; // the shop's files of this publish
    QStringList m_earlier;   // what this program sent to that server before
    QStringList m_sent;      // the shop's files that run sends
    QStringList m_skipped;   // the user's own files of the same names, left alone
    QStringList m_kept;      // the shop's earlier files a run without files leaves
    QString m_notes;         // said in the connection log before the run's own
    QString m_log;
    std::shared_ptr<ServerCheck> m_check;
    QPointer<ProgressIndicatorWindowController> m_progress;
    QPointer<PreferenceWindowController> m_preferences;
    QPointer<WebPreviewWindowController> m_preview;
};
