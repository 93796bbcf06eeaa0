#include "window/site/WebPreviewWindowController.h"

#include "edition/DataCentre.h"
#include "model/SKTDocument.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PreviewStaging.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/Plugins.h"
#include "widgets/WindowPlacement.h"
#include "platform/Workspace.h"
#include "publish/OfflinePages.h"
#include "publish/PublishList.h"
#include "platform/Bundle.h"
#include "window/DocumentWindows.h"
#include "window/site/WebViewPlugin.h"
#include "model/FormPage.h"

#include <QFileInfo>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QTimer>
#include <QVBoxLayout>

QT_BEGIN_NAMESPACE
// Exported by Qt Gui for the modules that share OpenGL resources.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

constexpr int kMobileWidth = 400;
constexpr int kMobileHeight = 700;
constexpr int kDesktopHeight = 800;

// The web engine draws through OpenGL contexts shared with the windows'.
// Asked at start (Qt::AA_ShareOpenGLContexts), Qt makes the shared context
// then, which on a display loads the OpenGL driver at every start; only a
// preview needs it, so it is made here, as Qt would, before the engine
// loads. The attribute itself stays unset (Qt warns when it is set late): it
// only keeps a view's context when the view moves to another window.
void makeGlobalShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // Kept until the process ends: every web view's context shares with it.
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qCWarning(lcPlatform) << "no OpenGL context to share with the web previews";
    qt_gl_set_global_share_context(context);
}

} // namespace

WebViewPlugin *WebViewPlugin::instance()
{
    // Without the plugin the previews open in the user's browser.
    static WebViewPlugin *plugin = [] {
        makeGlobalShareContext();
        return qobject_cast<WebViewPlugin *>(Plugins::load(QStringLiteral("libzibwebengine.so")));
    }();
    return plugin;
}

WebPreviewWindowController::WebPreviewWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("WebPreviewWindowController"));
    WindowPlacement::remember(this, QStringLiteral("MobilePreview"));
    setWindowTitle(QStringLiteral("Mobile Preview"));
    resize(kMobileWidth, kMobileHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (WebViewPlugin *plugin = WebViewPlugin::instance()) {
        QWidget *view = plugin->createView(
            this, [this](const QUrl &url) { loadStarted(url); }, [this](bool ok) { Q_EMIT loadFinished(ok); });
        layout->addWidget(view);
        m_webView = view;
    }
}

WebPreviewWindowController::~WebPreviewWindowController()
{
    if (m_webView)
        WebViewPlugin::instance()->release(m_webView.data());
}

bool WebPreviewWindowController::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WinIdChange:
        if (isVisible())
            m_recreatedAtMs = QDateTime::currentMSecsSinceEpoch();
        break;
    case QEvent::WindowStateChange: {
        const Qt::WindowStates now = windowState();
        const bool justRecreated = m_recreatedAtMs >= 0 && QDateTime::currentMSecsSinceEpoch() - m_recreatedAtMs < 2000;
        if (justRecreated && (m_keptState & Qt::WindowMaximized) && !(now & (Qt::WindowMaximized | Qt::WindowMinimized))) {
            const Qt::WindowStates kept = m_keptState;
            QTimer::singleShot(0, this, [this, kept] { setWindowState(kept); });
        } else {
            m_keptState = now;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

bool WebPreviewWindowController::hasWebEngine()
{
    return WebViewPlugin::instance() != nullptr;
}

void WebPreviewWindowController::loadStarted(const QUrl &url)
{
    // Once per page file: a form page shows only its source without PHP.
    if (!url.isLocalFile() || !FormPage::isFormPageFile(url.toLocalFile())
        || property("formAlertShown").toBool())
        return;
    setProperty("formAlertShown", true);
    QTimer::singleShot(0, this, [] {
        Alert::run(QStringLiteral("Web Forms Do Not Show In Preview"),
                   QStringLiteral("Web forms need to be published to a web host with PHP support in order to load properly.\n"
                                  "When previewed locally, only the raw source code will be visible."),
                   {QStringLiteral("OK")});
    });
}

void WebPreviewWindowController::loadPage()
{
    const QUrl url = QUrl::fromLocalFile(m_webURLString);
    // The web engine may take a PHP file for a download and never start a
    // page load: the form alert does not wait for one.
    loadStarted(url);
    if (m_webView) {
        WebViewPlugin::instance()->load(m_webView.data(), url);
        return;
    }
    if (!Workspace::openURL(url))
        Alert::run(QStringLiteral("Preview Not Shown"),
                   QStringLiteral("No browser could open %1.").arg(m_webURLString));
}

WebPreviewWindowController *WebPreviewWindowController::previewDocument(const std::shared_ptr<SKTDocument> &document,
                                                                        bool desktop)
{
    SKTDocument &doc = *document;
    // Preparing the page and the web view's first load take seconds: the
    // progress window shows until the page is there.
    DataCentre::showProgressIndicatorWithoutLevelIndicator();
    // The page in its own character encoding, pictures included.
    doc.setFTPUploadFlag(999);
    QString error;
    bool prepared = false;
    {
        const PreviewStaging::PresentationMode presenting(doc);
        prepared = PreviewStaging::prepForPresentation(doc, true, &error);
    }
    if (!prepared) {
        DataCentre::dismissProgressIndicator();
        Alert::run(QStringLiteral("Preview Not Ready"), QStringLiteral("The page could not be prepared: %1").arg(error));
        return nullptr;
    }
    const QString tempFiles = PagePackage::tempWorkFolder() + u'/' + PagePackage::kScratchFolderName;
    // The page links the library copies: they go into the copy with it.
    PublishList::transferJquery(PreviewStaging::sourceFolder(doc));
    const QString staged = PreviewStaging::stage(PreviewStaging::sourceFolder(doc), tempFiles, &error);
    if (staged.isEmpty()) {
        DataCentre::dismissProgressIndicator();
        qCWarning(lcSite) << "preview staging failed:" << error;
        Alert::run(QStringLiteral("Preview Not Ready"), QStringLiteral("The page could not be copied for the preview: %1").arg(error));
        return nullptr;
    }
    // The copy shows what the page will look like, also with no internet.
    if (!OfflinePages::makeSelfContained(staged, OfflinePages::pagesIn(staged), Bundle::resourcePath(), &error))
        qCWarning(lcSite) << "preview copy keeps public links:" << error;
    const QString extension = doc.pageFileExtension().isEmpty() ? QStringLiteral("html") : doc.pageFileExtension();
    WebPreviewWindowController *controller =
        desktop ? new ZibWebPreviewWindowController : new WebPreviewWindowController;
    // The window lives until the user closes it; the document only points at it.
    controller->setAttribute(Qt::WA_DeleteOnClose);
    std::weak_ptr<SKTDocument> weak = document;
    if (desktop) {
        auto *z = static_cast<ZibWebPreviewWindowController *>(controller);
        DocumentWindowSlots::of(doc).setWebPreviewWindowController(std::shared_ptr<ZibWebPreviewWindowController>(z, [](auto *) {}));
        connect(controller, &QObject::destroyed, [weak, z] {
            if (auto d = weak.lock(); d && DocumentWindowSlots::of(*d).webPreviewWindowController().get() == z)
                DocumentWindowSlots::of(*d).setWebPreviewWindowController(nullptr);
        });
    } else {
        DocumentWindowSlots::of(doc).setMobileWebPreviewWindowController(std::shared_ptr<WebPreviewWindowController>(controller, [](auto *) {}));
        connect(controller, &QObject::destroyed, [weak, controller] {
            if (auto d = weak.lock(); d && DocumentWindowSlots::of(*d).mobileWebPreviewWindowController().get() == controller)
                DocumentWindowSlots::of(*d).setMobileWebPreviewWindowController(nullptr);
        });
    }
    controller->setWebURLString(staged + u'/' + doc.pageName() + u'.' + extension);
    if (hasWebEngine())
        connect(controller, &WebPreviewWindowController::loadFinished, controller,
                [] { DataCentre::dismissProgressIndicator(); }, Qt::SingleShotConnection);
    controller->loadPage();
    if (hasWebEngine()) {
        controller->show();
    } else {
        DataCentre::dismissProgressIndicator();
        controller->deleteLater(); // the browser shows the page
    }
    return controller;
}

ZibWebPreviewWindowController::ZibWebPreviewWindowController(QWidget *parent) : WebPreviewWindowController(parent)
{
    setObjectName(QStringLiteral("ZibWebPreviewWindowController"));
    WindowPlacement::remember(this, QStringLiteral("Preview"));
    setWindowTitle(QStringLiteral("Preview"));
    // 1200 points wide, 20 points lower than it would open.
    const QRect frame = geometry();
    setGeometry(frame.x(), frame.y() + 20, kPreviewWidth, kDesktopHeight);
}
