#pragma once
// The shop window: the buttons from which the shop's windows open, the
// shop is published to the chosen server and its publishing settings are
// changed.
#include "publish/UploadRun.h"
#include "shop/ShopRecords.h"

#include <QMainWindow>
#include <QPointer>

class PreferenceWindowController;
class ProgressIndicatorWindowController;
class QPushButton;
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
    bool isUploading() const { return m_run.isRunning(); }
    PreferenceWindowController *preferencesWindow() const;
    WebPreviewWindowController *previewWindow() const;

Q_SIGNALS:
    // A button whose command the application answers ("showShopProfile:" ...).
    void actionRequested(const QString &selector);
    // The end of an upload, after its closing alert.
    void uploadEnded(bool success);

private:
    void uploadFinished(bool success, const QString &log);

    QString m_lastHome;
    UploadRun m_run;
    QString m_server;    // the server of the run under way
    QStringList m_sent;  // the shop's files that run sends
    QString m_log;
    QPointer<ProgressIndicatorWindowController> m_progress;
    QPointer<PreferenceWindowController> m_preferences;
    QPointer<WebPreviewWindowController> m_preview;
};
