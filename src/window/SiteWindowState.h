#pragma once
// What a document window keeps of its open website: the headless site
// session, the page tiles and the widgets of the listing.
#include "site/SiteSession.h"
#include "window/listing/ListingIconView.h"
#include "window/listing/PageListingClipView.h"
#include "window/listing/PageListingLayout.h"
#include "window/listing/ZibNSButton.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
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
    QString currentPageName() const override;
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
    QPointer<QWidget> tileHolder;
    QList<QPointer<ListingIconView>> pageIconViews;
    // The last layout: every cell's frames and the tile it holds, in order.
    QList<PageListingLayout::Cell> gridCells;
    QList<QPointer<ZibNSButton>> gridTiles;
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
    // Reading the pending tiles between the user's events.
    QTimer fillTimer;
    int fillCursor = 0;
    // The grid lays pending tiles out at the size of the first thumbnail
    // read, so that tiles of one template do not move as they fill.
    QSize pendingThumbnailSize;
    // A read tile's thumbnail differs from the size it was laid out at.
    bool layoutStale = false;
    QElapsedTimer sinceLayout;
    // The shown page's tile is drawn again a moment after an edit.
    QTimer shownTileTimer;
    // Empty pages given the label maker's address box when the site opened
    // (no edit, not written): the box comes back each time they are read.
    QSet<QString> pagesShownWithAddressBox;
};
