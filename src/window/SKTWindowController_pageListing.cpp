// The page listing of the open website: the top bar, the grid of page tiles
// with their labels, the search filter, opening a page from its tile,
// marking the open page's tile, and reordering pages by dragging.
#include "pagefile/PageFileSave.h"
#include "window/SKTWindowController.h"
#include "window/listing/PageListingLayout.h"
#include "window/SiteWindowState.h"
#include "window/DocumentWindows.h"
#include "window/print/LabelTemplateSelectionWindowController.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "pagefile/PageThumbnails.h"
#include "pagefile/PageFileRead.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "window/PageFileAnswers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QtEndian>

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr int kIconLabelHeight = ListingIconView::kLabelHeight;
constexpr int kClipViewWidth = 200;
constexpr int kTileRowHeight = 210;
constexpr int kThumbnailSide = 190;
// The face of a folding card a tile stands for, where it is one of the first.
constexpr const char *kCardFaceProperty = "cardFace";
const char *const kTileTimeFormat = "MMM dd yyyy h:mm a";

bool isSharedHeaderOrFooter(const QString &name)
{
    static const QStringList names = {QStringLiteral("website_shared_header.qmt"), QStringLiteral("website_shared_header.vizoviro"),
                                      QStringLiteral("website_shared_footer.qmt"), QStringLiteral("website_shared_footer.vizoviro")};
    return names.contains(name);
}

PageListingClipView *newClipView(const PageListingClipViewDelegate &delegate, QMenu *menu)
{
    auto *clip = new PageListingClipView;
    clip->setDelegate(delegate);
    clip->setMenu(menu);
    return clip;
}

// What a scaled thumbnail was made from: its file, modification time and
// size; empty without a file.
QString thumbnailKey(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return path + u'|' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' + QString::number(info.size());
}

QString keyOf(const QString &path, const struct stat &st)
{
    const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return path + u'|' + QString::number(modified) + u'|' + QString::number(qint64(st.st_size));
}

// The key alone, from one stat: a search keystroke checks every tile.
QString currentThumbnailKey(const QString &path)
{
    if (path.isEmpty())
        return {};
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return thumbnailKey(path);
    return keyOf(path, st);
}

// A thumbnail file's key and size (invalid when the header gives none). A
// PNG's size is read from its header chunk; one open and one stat per tile
// matter when a site of a thousand pages is listed.
struct ThumbnailFile
{
    QString key;
    QSize size;
};

ThumbnailFile thumbnailFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    struct stat st{};
    // Unbuffered: the header is 24 bytes, not a buffer's worth.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || ::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const QString key = thumbnailKey(path);
        return {key, key.isEmpty() ? QSize() : QImageReader(path).size()};
    }
    ThumbnailFile out{keyOf(path, st), QSize()};
    // Signature, then the IHDR chunk: length 13, type, width and height.
    static const QByteArray signature = QByteArrayLiteral("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR");
    const QByteArray head = file.read(24);
    if (head.size() == 24 && head.startsWith(signature)) {
        const auto word = [&head](int at) {
            return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(head.constData() + at));
        };
        const quint32 w = word(16), h = word(20);
        if (w > 0 && h > 0 && w <= 0x7fffffffu && h <= 0x7fffffffu)
            out.size = QSize(int(w), int(h));
        return out;
    }
    file.close();
    out.size = QImageReader(path).size();
    return out;
}

// Title, name and time under a tile.
std::array<QString, ZibNSButton::kLabelCount> listingLabelTexts(const PageTileInfo &info)
{
    QString name = info.pagePublishFileName;
    if (!EditionSettings::shared().showPublishExtensionInListing)
        name = QFileInfo(name).completeBaseName();
    return {info.pageTitle, name, info.fileTime};
}

// A tile's thumbnail, read again from its file when that changed since: the
// file's header gives the size for the grid, its pixels are read when the
// tile is first drawn, so only the tiles in view are decoded.
void loadThumbnail(ZibNSButton *tile)
{
    // A file whose stat shows no change is not opened.
    if (!tile->thumbnailKey().isEmpty() && currentThumbnailKey(tile->imagePath()) == tile->thumbnailKey())
        return;
    const ThumbnailFile thumbnail = thumbnailFile(tile->imagePath());
    if (thumbnail.size.isValid() && !thumbnail.size.isEmpty()) {
        tile->setThumbnailFile(tile->imagePath(), PageListingLayout::fitInSquare(thumbnail.size, kThumbnailSide),
                               thumbnail.key);
        return;
    }
    QImage image;
    if (!tile->imagePath().isEmpty() && image.load(tile->imagePath()))
        image = image.scaled(PageListingLayout::fitInSquare(image.size(), kThumbnailSide), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    tile->setThumbnail(image, thumbnail.key);
}

// How long one turn of reading pending tiles may hold the event loop.
constexpr int kFillSliceMs = 8;
// Tiles that change size as they are read move the grid at most this often,
// unless one in view changed.
constexpr int kFillRelayoutMs = 250;

QString tileTimeNow()
{
    return QLocale().toString(QDateTime::currentDateTime(), QString::fromLatin1(kTileTimeFormat));
}

} // namespace

QList<ZibNSButton *> SKTWindowController::listedTiles() const
{
    QList<ZibNSButton *> out;
    for (const QPointer<ZibNSButton> &t : siteState().tiles)
        if (t)
            out.append(t.data());
    return out;
}

QList<ZibNSButton *> SKTWindowController::pageTiles() const
{
    finishPageListing();
    return listedTiles();
}

const QList<PageTileInfo> &SKTWindowController::siteIconArray() const
{
    finishPageListing();
    return m_siteIconArray;
}

QList<ListingIconView *> SKTWindowController::pageIconViews() const
{
    QList<ListingIconView *> out;
    for (const QPointer<ListingIconView> &v : siteState().pageIconViews)
        if (v)
            out.append(v.data());
    return out;
}

PageListingClipView *SKTWindowController::pageListingClipView() const
{
    return siteState().clipView;
}

QLabel *SKTWindowController::websiteSummaryLabel() const
{
    return siteState().websiteSummaryLabel;
}

QString SKTWindowController::selectedPageName() const
{
    return siteState().selectedPageName;
}

void SKTWindowController::setSiteIconArray(const QList<PageTileInfo> &tiles)
{
    SiteWindowState &state = siteState();
    state.session.siteIconArray = tiles;
    m_siteIconArray = tiles;
    // New tiles: a listing never reuses the tiles of the one before, only
    // their scaled thumbnails whose files did not change.
    QHash<QString, ZibNSButton *> thumbnails;
    const QList<QPointer<ZibNSButton>> oldTiles = state.tiles;
    for (const QPointer<ZibNSButton> &tile : oldTiles)
        if (tile && !tile->thumbnailKey().isEmpty())
            thumbnails.insert(tile->thumbnailKey(), tile.data());
    state.tiles.clear();
    state.pageIconViews.clear();
    state.gridTiles.clear();
    state.gridCells.clear();
    // Tiles wait for their cells in a hidden holder: a widget without a
    // parent costs a window's set-up, thousands of times for a large site.
    if (!state.tileHolder) {
        state.tileHolder = new QWidget(this);
        state.tileHolder->setObjectName(QStringLiteral("pageTileHolder"));
        state.tileHolder->hide();
    }
    state.tiles.reserve(tiles.size());
    for (const PageTileInfo &info : tiles) {
        auto *tile = new ZibNSButton(state.tileHolder);
        tile->setObjectName(QStringLiteral("pageTile"));
        tile->setTileInfo(info);
        // Else the thumbnail is read, scaled, when the tiles are laid out.
        if (!thumbnails.isEmpty()) {
            const QString key = currentThumbnailKey(info.imagePath);
            if (const auto found = thumbnails.constFind(key); !key.isEmpty() && found != thumbnails.cend())
                tile->shareThumbnail(**found);
        }
        // Opened after the click has finished: the opening lays the listing out anew.
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { openTileFromListing(tile); }, Qt::QueuedConnection);
        state.tiles.append(tile);
    }
    for (const QPointer<ZibNSButton> &tile : oldTiles)
        delete tile.data();
    refreshPageListingDisplay();
    validateActions();
}

void SKTWindowController::openTileFromListing(ZibNSButton *tile)
{
    if (!listedTiles().contains(tile) || !launchSelected(tile))
        return;
    // A label template chooser left open serves the page now shown, not the
    // one it was opened on (a window still showing that one would take it).
    if (const auto &chooser = DocumentWindowSlots::of(*m_document).labelTemplateSelectionWindowController()) {
        chooser->setPageFile(m_document->fileURL());
        chooser->setPageGeometry(m_document->printGeometry());
    }
}

void SKTWindowController::refreshPageListingDisplay()
{
    SiteWindowState &state = siteState();
    const EditionSettings &e = EditionSettings::shared();
    // The top bar is placed by hand.
    delete m_topSidebarView->layout();

    const int N = int(state.tiles.size());
    const QString F = state.session.openWebsiteFolderPath.isEmpty()
        ? QFileInfo(m_openWebsiteFolder).fileName()
        : QFileInfo(state.session.openWebsiteFolderPath).fileName();

    if (N == 0) {
        m_pageListingView->hide();
        m_sidebarSplitView->hide();
    } else {
        m_pageListingView->show();
        if (m_sidebarSplitView->isHidden()) {
            const int sidebarWidth = listingSidebarWidth();
            QList<int> sizes = m_splitView->sizes();
            m_sidebarSplitView->show();
            if (sizes.size() == 3) {
                sizes[1] = qMax(0, sizes[1] - sidebarWidth);
                sizes[0] = sidebarWidth;
                m_splitView->setSizes(sizes);
            }
        }
    }
    m_pageListingView->setWidgetResizable(false);
    m_pageListingView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    PageListingClipView *clip = newClipView(state.delegate, m_pageListingMenu);
    clip->resize(kClipViewWidth, N * kTileRowHeight + 150);

    const auto looks = std::make_shared<const PageTileLooks>();
    for (int i = 0; i < N; ++i) {
        ZibNSButton *tile = state.tiles[i];
        const PageTileInfo &info = tile->tileInfo();
        tile->setTag(i);
        tile->setLabelTexts(listingLabelTexts(info), isSharedHeaderOrFooter(info.pageName),
                            info.pageName == e.baseTemplateFileName, looks);
    }

    // The summary label.
    const QString summary = (N == 1 ? QStringLiteral("%1 Document\n%2") : QStringLiteral("%1 Documents\n%2")).arg(N).arg(F);
    if (!state.websiteSummaryLabel) {
        QLabel *existing = m_topSidebarView->findChild<QLabel *>(QStringLiteral("websiteSummaryLabel"));
        state.websiteSummaryLabel = existing ? existing : new QLabel(m_topSidebarView);
        state.websiteSummaryLabel->setObjectName(QStringLiteral("websiteSummaryLabel"));
        state.websiteSummaryLabel->setAlignment(Qt::AlignCenter);
        state.websiteSummaryLabel->setTextFormat(Qt::PlainText);
        QPalette palette = state.websiteSummaryLabel->palette();
        palette.setColor(QPalette::WindowText, Qt::darkGray);
        state.websiteSummaryLabel->setPalette(palette);
        state.websiteSummaryLabel->setGeometry(0, 28, 230, 50);
    }
    state.websiteSummaryLabel->setText(summary);

    if (N > 0) {
        if (e.hidePageListingTopBar) {
            m_topSidebarView->setFixedHeight(0);
            m_topSidebarView->hide();
        } else {
            m_topSidebarView->show();
            m_searchField->setParent(m_topSidebarView);
            m_searchField->show();
            state.websiteSummaryLabel->setParent(m_topSidebarView);
            state.websiteSummaryLabel->show();
        }
        QToolButton *button = state.pageListingMenuButton;
        if (e.fixedPageList) {
            button->setGeometry(10, 3, 0, 0);
            button->hide();
        } else {
            button->setParent(m_topSidebarView);
            button->setGeometry(10, 3, 30, 30);
            button->show();
        }
        m_searchField->setGeometry(button->x() + button->width(), 0, 300, 30);
    }

    QWidget *old = m_pageListingView->takeWidget();
    state.clipView = clip;
    m_pageListingView->setWidget(clip);
    // The tiles live on; the old cells go.
    for (ZibNSButton *tile : listedTiles())
        if (tile->parentWidget() != state.tileHolder)
            tile->setParent(state.tileHolder);
    delete old;
    refreshPageIcons(m_searchField->text());
}

void SKTWindowController::refreshPageIcons(const QString &filter)
{
    SiteWindowState &state = siteState();
    const EditionSettings &e = EditionSettings::shared();
    PageListingClipView *clip = state.clipView;
    if (!clip) {
        // Before the first listing: an empty clip view to lay out into.
        clip = newClipView(state.delegate, m_pageListingMenu);
        m_pageListingView->setWidgetResizable(false);
        delete m_pageListingView->takeWidget();
        m_pageListingView->setWidget(clip);
        state.clipView = clip;
    }
    // The search reads every title.
    if (!filter.isEmpty())
        finishPageListing();
    // 1. A tile keeps its cell while the clip view stays: moving widgets
    // between parents walks the whole window each time. Tiles of another
    // clip view leave their cells.
    const QList<ZibNSButton *> tiles = listedTiles();
    QHash<ZibNSButton *, ListingIconView *> cellOf;
    for (ZibNSButton *tile : tiles) {
        auto *cell = qobject_cast<ListingIconView *>(tile->parentWidget());
        if (cell && cell->parentWidget() == clip && cell->zibButton() == tile) {
            cellOf.insert(tile, cell);
            continue;
        }
        if (tile->parentWidget() != state.tileHolder)
            tile->setParent(state.tileHolder);
        tile->detachLabels();
    }
    // Cells whose tile went, or that hold another tile now, go.
    for (ListingIconView *cell : clip->findChildren<ListingIconView *>(Qt::FindDirectChildrenOnly))
        if (!cell->zibButton() || cellOf.value(cell->zibButton()) != cell)
            delete cell;
    state.pageIconViews.clear();

    // 3. The filter: title and page name.
    QList<QString> texts;
    texts.reserve(tiles.size());
    for (ZibNSButton *tile : tiles)
        texts.append(tile->tileInfo().pageTitle + u' ' + tile->pageName());
    const QList<int> passing = PageListingLayout::filter(texts, filter);

    // 4. Thumbnails, read again from their files when these changed since.
    QList<QSize> sizes;
    sizes.reserve(passing.size());
    for (int i : passing) {
        ZibNSButton *tile = tiles[i];
        // A tile not read yet takes the place a read one is expected to.
        if (tile->tileInfo().pending) {
            sizes.append(state.pendingThumbnailSize);
            continue;
        }
        loadThumbnail(tile);
        sizes.append(tile->thumbnailSize());
    }

    // 5-8. The grid.
    const int columns = PageListingLayout::resolveColumns(
        UserDefaults::standard().integerForKey(QStringLiteral("numOfColumnListings")), e.pageListingColumns);
    int L = m_pageListingView->viewport()->width();
    if (L <= 0)
        L = m_pageListingView->width();
    PageListingLayout::LabelHeights heights;
    heights.title = e.hidePageIconTitle ? 0 : kIconLabelHeight;
    heights.name = e.customPageIconNames ? 0 : kIconLabelHeight;
    heights.time = e.hidePageIconTime ? 0 : kIconLabelHeight;
    const PageListingLayout::Grid grid = PageListingLayout::layoutTiles(sizes, L, columns, heights);
    static const QStringList greetingCardTitles = {QStringLiteral("Front"), QStringLiteral("Back"),
                                                   QStringLiteral("Inside 1"), QStringLiteral("Inside 2")};
    const bool greetingCard = EditionFamily::is(EditionFamily::Family::GreetingCard);
    state.gridCells = grid.cells;
    state.gridTiles.clear();
    state.gridTiles.reserve(grid.cells.size());
    for (int k = 0; k < grid.cells.size(); ++k) {
        ZibNSButton *tile = tiles[passing[k]];
        state.gridTiles.append(tile);
        const int rowInColumn = grid.rows > 0 ? k % grid.rows : 0;
        // A card's first tiles are named by the face they print on, and
        // keep that name when their page is saved.
        const QString face = greetingCard && rowInColumn < greetingCardTitles.size() ? greetingCardTitles[rowInColumn]
                                                                                      : QString();
        tile->setProperty(kCardFaceProperty, face);
        tile->setLabelText(ZibNSButton::TitleLabel, face.isEmpty() ? tile->tileInfo().pageTitle : face);
    }
    // 9. The clip view first: the cells in view are found by its place. Its
    // place is the scroll area's: moved to the top here, it would show the
    // top of the listing while the scroll bar stays at the end.
    clip->resize(L, grid.bottom);
    placeListingCells(false);
    // The cells of tiles the filter hides wait, hidden, for the next refresh.
    for (ListingIconView *cell : std::as_const(cellOf))
        if (!state.pageIconViews.contains(cell))
            cell->hide();
    // 10. The search field and the summary.
    QToolButton *button = state.pageListingMenuButton;
    const int buttonWidth = button ? button->width() : 0;
    const int buttonX = button ? button->x() : 0;
    m_searchField->setGeometry(m_searchField->x(), 3, qMax(0, L - buttonWidth - 2 * buttonX), 30);
    if (state.websiteSummaryLabel)
        state.websiteSummaryLabel->setGeometry(state.websiteSummaryLabel->x(), 40, L, 40);
    state.layoutStale = false;
    state.sinceLayout.start();
    ++m_pageListingLayoutCount;
    Q_EMIT pageListingLaidOut();
}

void SKTWindowController::placeListingCells(bool newOnly)
{
    SiteWindowState &state = siteState();
    PageListingClipView *clip = state.clipView;
    if (!clip)
        return;
    // Cells are made for the tiles in view and a screen above and below it;
    // the others get theirs as the listing scrolls to them. A large site's
    // thousands of cells would hold up its first paint.
    const QSize viewport = m_pageListingView->viewport()->size();
    const QRect near(-clip->x(), -clip->y() - viewport.height(), qMax(1, viewport.width()), 3 * qMax(1, viewport.height()));
    QList<QPointer<ListingIconView>> placed;
    placed.reserve(state.gridCells.size());
    for (int k = 0; k < state.gridCells.size() && k < state.gridTiles.size(); ++k) {
        ZibNSButton *tile = state.gridTiles[k];
        if (!tile)
            continue;
        const PageListingLayout::Cell &c = state.gridCells[k];
        auto *cell = qobject_cast<ListingIconView *>(tile->parentWidget());
        const bool made = cell && cell->parentWidget() == clip && cell->zibButton() == tile;
        if (!made) {
            if (!c.cellFrame.intersects(near))
                continue;
            cell = new ListingIconView(clip);
            cell->setZibButton(tile);
        }
        if (!made || !newOnly) {
            cell->setGeometry(c.cellFrame);
            tile->setGeometry(c.tileFrame);
            tile->show();
            cell->setLabelFrames(c.titleFrame, c.nameFrame, c.timeFrame);
            cell->show();
        }
        placed.append(cell);
    }
    state.pageIconViews = placed;
}

// ------------------------------------------------------------ reading the tiles

int SKTWindowController::pendingTileCount() const
{
    return siteState().session.pendingTileCount();
}

void SKTWindowController::startFillingPageListing()
{
    SiteWindowState &state = siteState();
    state.fillCursor = 0;
    if (state.session.listingComplete()) {
        Q_EMIT pageListingFilled();
        return;
    }
    state.fillTimer.start();
}

bool SKTWindowController::fillListedTile(int index)
{
    SiteSession &session = siteState().session;
    const int before = session.pendingTileCount();
    if (!session.fillTile(index))
        return false;
    if (before - session.pendingTileCount() > 1) {
        // Pages of the same name were read before it: show them as well.
        const QList<ZibNSButton *> tiles = listedTiles();
        for (int i = 0; i < tiles.size() && i < session.siteIconArray.size(); ++i)
            if (tiles[i]->tileInfo().pending && !session.siteIconArray.at(i).pending)
                showFilledTile(i);
        return true;
    }
    showFilledTile(index);
    return true;
}

void SKTWindowController::showFilledTile(int index)
{
    SiteWindowState &state = siteState();
    const PageTileInfo &info = state.session.siteIconArray.at(index);
    ZibNSButton *tile = index < state.tiles.size() ? state.tiles[index].data() : nullptr;
    if (!tile || tile->pageName() != info.pageName)
        tile = grabZibButtonWithPageName(info.documentName);
    if (!tile)
        return;
    const int tag = tile->tag();
    const QSize laidOut = tile->tileInfo().pending ? state.pendingThumbnailSize : tile->thumbnailSize();
    tile->setTileInfo(info);
    tile->setTag(tag);
    const auto texts = listingLabelTexts(info);
    for (int kind = 0; kind < ZibNSButton::kLabelCount; ++kind)
        tile->setLabelText(ZibNSButton::LabelKind(kind), texts[kind]);
    if (index < m_siteIconArray.size() && m_siteIconArray.at(index).pageName == info.pageName)
        m_siteIconArray[index] = info;
    loadThumbnail(tile);
    if (!state.pendingThumbnailSize.isValid() && tile->thumbnailSize().isValid() && !tile->thumbnailSize().isEmpty())
        state.pendingThumbnailSize = tile->thumbnailSize();
    if (tile->thumbnailSize() != laidOut)
        state.layoutStale = true;
    tile->update();
}

void SKTWindowController::fillPageListingSlice()
{
    SiteWindowState &state = siteState();
    SiteSession &session = state.session;
    if (state.refreshing)
        return;
    QElapsedTimer clock;
    clock.start();
    // The tiles in view first.
    QList<int> inView;
    if (PageListingClipView *clip = state.clipView) {
        const QRect visible(-clip->pos(), m_pageListingView->viewport()->size());
        for (const QPointer<ListingIconView> &cell : std::as_const(state.pageIconViews))
            if (cell && cell->isVisible() && cell->zibButton() && cell->zibButton()->tileInfo().pending
                && cell->geometry().intersects(visible))
                inView.append(cell->zibButton()->tag());
    }
    bool staleInView = false;
    for (int index : std::as_const(inView)) {
        fillListedTile(index);
        staleInView = staleInView || state.layoutStale;
    }
    const int count = int(session.siteIconArray.size());
    while (clock.elapsed() < kFillSliceMs && state.fillCursor < count) {
        if (session.siteIconArray.at(state.fillCursor).pending)
            fillListedTile(state.fillCursor);
        ++state.fillCursor;
    }
    if (state.fillCursor >= count && !session.listingComplete())
        state.fillCursor = 0; // tiles the order file or a move left behind
    const bool complete = session.listingComplete();
    if (complete)
        state.fillTimer.stop();
    if (state.layoutStale && (complete || staleInView || state.sinceLayout.elapsed() >= kFillRelayoutMs))
        refreshPageIcons(m_searchField->text());
    if (complete) {
        validateActions();
        Q_EMIT pageListingFilled();
    }
}

void SKTWindowController::readListedPage(const QString &path)
{
    SiteWindowState &state = siteState();
    if (state.session.listingComplete() || state.session.openWebsiteFolderPath.isEmpty())
        return;
    const QFileInfo info(path);
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(state.session.openWebsiteFolderPath))
        return;
    if (const int index = state.session.indexOfTile(info.fileName());
        index >= 0 && state.session.siteIconArray.at(index).pending)
        fillListedTile(index);
}

void SKTWindowController::finishPageListing() const
{
    SiteWindowState &state = siteState();
    if (m_validatingActions || state.session.listingComplete())
        return;
    auto *self = const_cast<SKTWindowController *>(this);
    qCInfo(lcSite) << "Reading the" << state.session.pendingTileCount() << "pages the listing has not read yet";
    QList<int> pending;
    for (int i = 0; i < state.session.siteIconArray.size(); ++i)
        if (state.session.siteIconArray.at(i).pending)
            pending.append(i);
    state.session.fillAllTiles();
    state.fillTimer.stop();
    // While the site is listed anew, its tiles are made from what was read.
    if (state.refreshing)
        return;
    for (int i : std::as_const(pending))
        self->showFilledTile(i);
    if (state.layoutStale)
        self->refreshPageIcons(m_searchField->text());
    Q_EMIT self->pageListingFilled();
}

// ------------------------------------------------------------ opening a page

bool SKTWindowController::launchSelected(ZibNSButton *tile, bool saveShown)
{
    SiteWindowState &state = siteState();
    if (!tile)
        return false;
    // A tile not read yet is read now: its page goes into the working copy.
    readListedPage(state.session.openWebsiteFolderPath + u'/' + tile->pageName());
    // Words being typed are the shown page's change: saved with it below.
    if (!m_detached)
        m_graphicView->stopEditing();
    // 1. The search field gives up the keyboard to the canvas.
    m_searchField->clearFocus();
    m_graphicView->setFocus();
    // 2.
    resetAllButtons();
    tile->setBorderFlag(true);
    tile->update();
    // 3-7.
    SiteSession &site = state.session;
    const QString path = site.openWebsiteFolderPath + u'/' + tile->pageName();
    // A page left as it was opened keeps its file as it is; a regeneration
    // saves the page it leaves itself.
    const bool changed = m_document->isDocumentEdited() || m_document->documentChangedCounter() > 0;
    if (saveShown && !m_document->loadedFileURL().isEmpty() && changed) {
        m_document->setLoopThroughFlag(site.loopThroughFlag);
        if (EditionSettings::shared().responsiveMode)
            pageSave().generatePublishVersion();
        const bool saved = PageFileAnswers::savePage(*m_document, m_savePanel);
        // The flag is for this save only: the user's own saves write every image.
        m_document->setLoopThroughFlag(false);
        // Left unsaved, the edit would live only in the working copy, and
        // nothing would ask about it again: the page stays shown and changed.
        if (!saved) {
            updateCurrentButtonColor();
            return false;
        }
    }
    // 8.
    const QString remembered = m_document->fileURL();
    m_editor->deselectAll();
    m_document->setFileURL(path);
    QString error;
    if (PageFileRead(*m_document, site.pageReadOptions()).refreshDocument(&error)) {
        pageWasRead();
        refreshLayerListing();
        refreshPageIcons(m_searchField->text());
        setFormButtons();
        return true;
    }
    // 9. The page that was left is shown again.
    qCWarning(lcSite) << "could not open page" << tile->pageName() << error;
    const QString why = error.isEmpty()
        ? StringTables::localized(QStringLiteral("The page \"%1\" could not be opened.")).arg(tile->pageName())
        : error;
    m_document->setFileURL(remembered);
    if (!remembered.isEmpty())
        PageFileRead(*m_document, site.pageReadOptions()).refreshDocument();
    pageWasRead();
    updateCurrentButtonColor();
    // The user learns why the page they chose did not open.
    Alert::run(StringTables::localized(QStringLiteral("The page could not be opened")), why,
               {StringTables::localized(QStringLiteral("OK"))});
    return false;
}

void SKTWindowController::resetAllButtons()
{
    for (ZibNSButton *tile : listedTiles()) {
        tile->setBorderFlag(false);
        tile->update();
    }
}

void SKTWindowController::adjustViewColumn(int columns)
{
    UserDefaults::standard().setInteger(columns, QStringLiteral("numOfColumnListings"));
    // Every tile, whatever the search field shows.
    refreshPageIcons(QString());
}

ZibNSButton *SKTWindowController::findCurrentlySelectedZibButton(const QString &pageName) const
{
    const QList<ZibNSButton *> tiles = listedTiles();
    for (ZibNSButton *tile : tiles)
        if (tile->pageName() == pageName)
            return tile;
    return tiles.isEmpty() ? nullptr : tiles.first();
}

ZibNSButton *SKTWindowController::grabZibButtonWithPageName(const QString &name) const
{
    ZibNSButton *found = nullptr;
    for (ZibNSButton *tile : listedTiles())
        if (tile->documentName() == name)
            found = tile;
    return found;
}

void SKTWindowController::updateCurrentButtonColor()
{
    resetAllButtons();
    // No page shown (the one chosen could not be read): no tile is marked.
    if (m_document->fileURL().isEmpty())
        return;
    if (ZibNSButton *tile = findCurrentlySelectedZibButton(QFileInfo(m_document->fileURL()).fileName())) {
        tile->setBorderFlag(true);
        tile->update();
    }
    if (EditionSettings::shared().refreshPageIconAfterSave)
        siteState().shownTileTimer.start();
}

void SKTWindowController::drawShownPageTile()
{
    const QString name = QFileInfo(m_document->fileURL()).fileName();
    if (name.isEmpty() || m_detached)
        return;
    ZibNSButton *tile = findCurrentlySelectedZibButton(name);
    if (!tile || tile->pageName() != name || tile->tileInfo().pending)
        return;
    QElapsedTimer drawing;
    drawing.start();
    const QImage picture = PageThumbnails(*m_document).pictureFittedIn(kThumbnailSide);
    // A page that takes long to draw waits longer after an edit, so that
    // the window answers between the drawings.
    siteState().shownTileTimer.setInterval(std::clamp(int(drawing.elapsed()) * 10, 250, 3000));
    if (picture.isNull())
        return;
    // Kept under the key of the thumbnail file as it is: the listing keeps
    // the drawing until a save writes the file anew.
    tile->setThumbnail(picture, currentThumbnailKey(tile->imagePath()));
}

void SKTWindowController::updateCurrentlySelectedZibButton()
{
    SiteWindowState &state = siteState();
    ZibNSButton *tile = findCurrentlySelectedZibButton(QFileInfo(m_document->fileURL()).fileName());
    if (!tile)
        return;
    tile->tileInfo().pageTitle = m_document->pageOfficialName();
    const QString face = tile->property(kCardFaceProperty).toString();
    tile->setLabelText(ZibNSButton::TitleLabel, face.isEmpty() ? m_document->pageOfficialName() : face);
    const QString now = tileTimeNow();
    tile->tileInfo().fileTime = now;
    tile->setLabelText(ZibNSButton::TimeLabel, now);
    const int i = state.session.indexOfTile(tile->pageName());
    if (i >= 0) {
        state.session.siteIconArray[i].pageTitle = tile->tileInfo().pageTitle;
        state.session.siteIconArray[i].fileTime = now;
        m_siteIconArray = state.session.siteIconArray;
    }
    // The single-resolution thumbnail, at the tile's size.
    QImage image(QString(tile->imagePath()).remove(QStringLiteral("@2x")));
    if (!image.isNull())
        image = image.scaled(tile->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    tile->setImage(image);
}

// ------------------------------------------------------------ context menu and order

ListingIconView *SKTWindowController::grabPageClicked(const QPoint &point) const
{
    ListingIconView *found = nullptr;
    for (ListingIconView *cell : pageIconViews())
        if (cell->geometry().contains(point))
            found = cell;
    return found;
}

bool SKTWindowController::determinePageClicked()
{
    SiteWindowState &state = siteState();
    if (!state.clipView)
        return false;
    ListingIconView *cell = grabPageClicked(state.clipView->lastTouchPoint());
    if (!cell || !cell->zibButton())
        return false;
    state.selectedVarUdidButton = cell->zibButton();
    state.selectedPageName = cell->zibButton()->documentName();
    return true;
}

void SKTWindowController::rearrangePageOrder(QWidget *view, const QString &pageName, const QPoint &point)
{
    PageListingClipView *clip = pageListingClipView();
    if (!clip)
        return;
    const QPoint inClip = view && view != clip ? clip->mapFrom(view, point) : point;
    ListingIconView *cell = grabPageClicked(inClip);
    // A drop between cells has no place to go.
    if (!cell || !cell->zibButton())
        return;
    movePage({pageName}, cell->zibButton()->documentName());
}

void SKTWindowController::movePage(const QStringList &names, const QString &target)
{
    SiteWindowState &state = siteState();
    if (names.isEmpty() || names.last() == target)
        return;
    if (!m_document->loadedFileURL().isEmpty())
        PageFileAnswers::savePage(*m_document, m_savePanel);
    SiteSession &site = state.session;
    int to = -1;
    for (int i = 0; i < site.siteIconArray.size(); ++i)
        if (site.siteIconArray[i].documentName == target)
            to = i;
    int from = -1;
    for (int i = 0; i < site.siteIconArray.size(); ++i)
        if (site.siteIconArray[i].documentName == names.last())
            from = i;
    if (to < 0 || from < 0)
        return;
    site.siteIconArray.move(from, to);
    if (EditionSettings::shared().orderedPages) {
        SiteError error;
        if (!site.writePageOrderIndexFile(&error)) {
            Alert::run(error.title, error.text);
            return;
        }
    }
    refreshWebsite(true);
}

void SKTWindowController::grabDraggedInPage(QWidget *, bool, const QString &path)
{
    SiteWindowState &state = siteState();
    SiteError error;
    if (!state.session.grabDraggedInPage(path, &error)) {
        Alert::run(error.title, error.text);
        return;
    }
    refreshWebsite(true);
}
