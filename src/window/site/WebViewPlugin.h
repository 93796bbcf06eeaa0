#pragma once
// The web view of the previews comes from a plugin, loaded the first time a
// preview opens: the web engine is large, and every start without a preview
// would otherwise map it.
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QWidget;

class WebViewPlugin
{
public:
    virtual ~WebViewPlugin() = default;
    // A web view in `parent` that keeps nothing between loads (no HTTP cache,
    // an off-the-record profile); `started` hears each page load or address
    // change, `finished` each finished load.
    virtual QWidget *createView(QWidget *parent, std::function<void(const QUrl &)> started,
                                std::function<void(bool)> finished) = 0;
    // Loads `url` afresh in a view made by createView.
    virtual void load(QWidget *view, const QUrl &url) = 0;
    // Lets a view go: its page goes before the profile it uses.
    virtual void release(QWidget *view) = 0;

    // The plugin, loaded on the first call; null when none is built or it
    // cannot load (the previews then open in the user's browser).
    static WebViewPlugin *instance();
};

#define ZibWebViewPlugin_iid "org.zib.WebViewPlugin/1"
Q_DECLARE_INTERFACE(WebViewPlugin, ZibWebViewPlugin_iid)
