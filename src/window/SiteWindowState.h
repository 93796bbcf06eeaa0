#pragma once
// What a document window keeps of its open website: the headless site
// session, the page tiles and the widgets of the listing.
#include "site/SiteSession.h"
#include "window/listing/ListingIconView.h"
#include "window/listing/PageListingClipView.h"
#include "window/listing/ZibNSButton.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QToolButton>
#include <memory>

class SKTWindowController;

// Page switching of a classic regeneration and of listings, done by the window.
class WindowPageOpener : public SitePageOpener
{
public:
    explicit WindowPageOpener(SKTWindowController &window) : m_window(window) {}
    bool launchSelected(const PageTileInfo &tile, bool loopThroughFlag) override;
    bool askPageToSaveItself(bool loopThroughFlag) override;
    void reloadAfterListing(const SiteSession &session) override;
    bool takesParallelRuns() const override { return true; }
    void pagesRegenerated(const QStringList &written, const QStringList &failed, const PageTileInfo *last) override;

private:
    SKTWindowController &m_window;
};

struct SiteWindowState
{
    explicit SiteWindowState(SKTWindowController &window) : opener(window) {}
    ~SiteWindowState()
    {
        for (const QPointer<ZibNSButton> &tile : tiles)
            delete tile.data();
    }
    SiteSession session;
    WindowPageOpener opener;
    QList<QPointer<ZibNSButton>> tiles;
    QList<QPointer<ListingIconView>> pageIconViews;
    QPointer<PageListingClipView> clipView;
    QPointer<QLabel> websiteSummaryLabel;
    QPointer<QToolButton> pageListingMenuButton;
    QPointer<QWidget> progressIndicator;
    QPointer<QAction> previewItem;
    QPointer<QDialog> addNewPageViewController;
    QPointer<ZibNSButton> selectedVarUdidButton;
    QString selectedPageName;
    PageListingClipViewDelegate delegate;
    bool refreshing = false;
};
