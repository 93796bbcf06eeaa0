// The web engine's side of the previews, built as a plugin of its own.
#include "window/site/WebViewPlugin.h"

#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

class WebEngineViewPlugin : public QObject, public WebViewPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZibWebViewPlugin_iid)
    Q_INTERFACES(WebViewPlugin)
public:
    QWidget *createView(QWidget *parent, std::function<void(const QUrl &)> started,
                        std::function<void(bool)> finished) override
    {
        // Chromium's sandbox refuses to run as root; any other user keeps it.
        if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
        auto *view = new QWebEngineView(parent);
        view->setObjectName(QStringLiteral("webView"));
        // Each preview shows what is on disk now: nothing is cached or kept.
        auto *profile = new QWebEngineProfile(view);
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        auto *page = new QWebEnginePage(profile, view);
        view->setPage(page);
        QObject::connect(view, &QWebEngineView::loadStarted, view, [view, started] { started(view->url()); });
        QObject::connect(page, &QWebEnginePage::urlChanged, view, [started](const QUrl &url) { started(url); });
        QObject::connect(view, &QWebEngineView::loadFinished, view, [finished](bool ok) { finished(ok); });
        return view;
    }

    void load(QWidget *view, const QUrl &url) override
    {
        if (auto *v = qobject_cast<QWebEngineView *>(view)) {
            v->page()->profile()->clearHttpCache();
            v->load(url);
        }
    }

    void release(QWidget *view) override
    {
        if (auto *v = qobject_cast<QWebEngineView *>(view))
            delete v->page();
    }
};

#include "WebEngineViewPlugin.moc"
