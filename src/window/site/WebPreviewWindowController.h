#pragma once
// The web previews of a page: the page's folder is staged in a folder of
// its own and its page file shown in a web view that keeps nothing between
// loads (no HTTP cache, an off-the-record profile). WebPreviewWindowController
// is the mobile preview; ZibWebPreviewWindowController, the desktop one,
// shows the page 1200 points wide. Built without a web engine, a preview
// opens the staged page in the user's browser instead.
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

class SKTDocument;

class WebPreviewWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit WebPreviewWindowController(QWidget *parent = nullptr);
    ~WebPreviewWindowController() override;

    // Whether previews show in a web view of their own (else in the browser).
    static bool hasWebEngine();

    QString webURLString() const { return m_webURLString; }
    void setWebURLString(const QString &path) { m_webURLString = path; }
    // The web view (a QWebEngineView), or null without a web engine.
    QWidget *webView() const { return m_webView; }

    // Loads webURLString afresh.
    void loadPage();

    // Prepares the document's page, stages its folder and shows it: the
    // desktop preview with `desktop`, else the mobile one. Answers the new
    // window, or null after telling the user why there is none.
    static WebPreviewWindowController *previewDocument(const std::shared_ptr<SKTDocument> &document, bool desktop);

Q_SIGNALS:
    void loadFinished(bool ok);

protected:
    // The form-page alert, for a page file that was started loading.
    void loadStarted(const QUrl &url);
    bool event(QEvent *event) override;

private:
    QString m_webURLString;
    QPointer<QWidget> m_webView;
    // The web view makes Qt create the window anew once it shows, and the
    // window manager then maps it unmaximised: the state is given back.
    Qt::WindowStates m_keptState;
    qint64 m_recreatedAtMs = -1;
};

class ZibWebPreviewWindowController : public WebPreviewWindowController
{
    Q_OBJECT
public:
    static constexpr int kPreviewWidth = 1200;
    explicit ZibWebPreviewWindowController(QWidget *parent = nullptr);
};
