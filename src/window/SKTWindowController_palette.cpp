// The Objects and Layers tabs of the side bar: the palette of insertable
// objects the edition offers, and one row per graphic of the page.
#include "window/SKTWindowController.h"

#include "widgets/FlippedNSView.h"
#include "canvas/SKTCanvasEditor.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/ImageResources.h"
#include "platform/StringTables.h"
#include "window/DragIconView.h"
#include "window/FormatIconView.h"
#include "window/ObjectPaletteCatalogue.h"
#include "widgets/SideBarLabel.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <QScrollBar>

#include <functional>
#include <vector>

namespace {

// Palette row k starts at 30 + 75 * k, so the first sits right under the header and the third at
// 180.
constexpr int kPaletteHeaderHeight = 30;
constexpr int kPaletteRowHeight = 75;
constexpr int kPaletteIconSide = 50;
// Empty room below the last palette row.
constexpr int kPaletteTrailingSpace = 130;
// Row placement and the search for visible rows both use this offset, so they must go on sharing
// it. The header is 20 high, which leaves a gap of 10 above row 0.
constexpr int kLayerTop = 30;
constexpr int kLayerRowHeight = 50;
constexpr int kLayerHeaderHeight = 20;
constexpr int kLayerIconSide = 40;

// The parent must be the list itself: ListFollower widens only headers that are its direct
// children.
QLabel *headerLabel(const QString &text, int width, int height, QWidget *parent)
{
    auto *header = new QLabel(text, parent);
    header->setGeometry(0, 0, width, height);
    header->setAlignment(Qt::AlignCenter);
    header->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = header->palette();
    palette.setColor(QPalette::WindowText, Qt::darkGray);
    header->setPalette(palette);
    return header;
}

// Keeps a list's scroll view filling the inspector below the switch, and
// its rows as wide as the inspector, as the window is laid out and resized.
class ListFollower : public QObject
{
public:
    // Being a child of the scroll view, the follower goes away with it, so m_scroll stays valid
    // for as long as events arrive here.
    ListFollower(QWidget *inspector, QScrollArea *scroll, int top) : QObject(scroll), m_scroll(scroll), m_top(top)
    {
        inspector->installEventFilter(this);
        // The viewport is watched as well as the inspector, because a scroll bar that appears or
        // goes changes the viewport's width while the inspector keeps its size.
        scroll->viewport()->installEventFilter(this);
        // The scroll bar may have narrowed the viewport before this watched it.
        fit(scroll->viewport()->width());
        // Fits once more when control is back in the event loop, by which time pending layout may
        // have changed the width. With this as context the call is dropped if the follower is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { fit(m_scroll->viewport()->width()); });
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every path returns false, so the watched widget still handles its own resize.
        if (event->type() != QEvent::Resize)
            return false;
        if (watched == m_scroll->viewport())
            fit(m_scroll->viewport()->width());
        else
            follow(static_cast<QWidget *>(watched)->size());
        return false;
    }

private:
    // Rows are not touched here. A new scroll view size resizes the viewport, and that event comes
    // back through eventFilter to fit.
    void follow(const QSize &inspector)
    {
        // An inspector shorter than the switch gives height 0 instead of a negative one.
        m_scroll->setGeometry(0, m_top, inspector.width(), qMax(0, inspector.height() - m_top));
    }

    // The rows take the viewport's width, so a shown scroll bar covers none of their text.
    void fit(int width)
    {
        QWidget *list = m_scroll->widget();
        // An unchanged width ends the work here, so a resize in height alone costs no pass over
        // the rows.
        if (!list || width <= 0 || list->width() == width)
            return;
        list->resize(width, list->height());
        for (SideBarIconView *row : list->findChildren<SideBarIconView *>(QString(), Qt::FindDirectChildrenOnly)) {
            row->resize(width, row->height());
            // The text gets what the icon leaves, less 30 for margins: in a list 260 wide, a layer
            // row with its 40 wide icon has 190 for text.
            if (row->iconLabel && row->iconImageView)
                row->iconLabel->resize(width - row->iconImageView->width() - 30, row->iconLabel->height());
        }
        // Row icons are QLabels too, but children of their rows. Searching direct children only
        // keeps them from being stretched to the full width.
        for (QLabel *header : list->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            header->resize(width, header->height());
    }

    QScrollArea *m_scroll;
    int m_top;
};

// The list's scroll view below the switch, resizing with the inspector.
QScrollArea *listScrollView(QWidget *inspector, int top, const QString &name, QWidget *documentView)
{
    auto *scroll = new QScrollArea(inspector);
    scroll->setObjectName(name);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setGeometry(0, top, inspector->width(), qMax(0, inspector->height() - top));
    // The scroll view takes ownership of the document view and, not being set to resize its
    // widget, keeps the size it was given. Callers therefore set the geometry beforehand. It also
    // comes before show, which then reveals both together.
    scroll->setWidget(documentView);
    scroll->show();
    // Owned by the scroll view, so no pointer is kept. It is made after setWidget because its
    // constructor already fits the list.
    new ListFollower(inspector, scroll, top);
    return scroll;
}

// The list's document view paints its own background: left translucent it
// shows black on X11 servers without a compositor.
FlippedNSView *listDocumentView()
{
    // Made without a parent; listScrollView hands it to the scroll view, which then owns it.
    auto *view = new FlippedNSView;
    view->setAttribute(Qt::WA_TranslucentBackground, false);
    view->setAttribute(Qt::WA_NoSystemBackground, false);
    view->setAutoFillBackground(true);
    return view;
}

QPixmap iconPixmap(const QImage &image)
{
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

struct LayerKind
{
    // The English word is the key for StringTables; makeRow translates it. Empty means the row
    // shows no word.
    QString word;
    QString image;
};

// Tests the graphic's class case by case and returns at the first match. A text box with a bubble
// shape counts as a Shape, one without as Text.
LayerKind layerKind(const SKTGraphic &g)
{
    if (auto *text = dynamic_cast<const SKTText *>(&g)) {
        // A box read back from its page carries "(null)" for no shape.
        if (!text->bubbleShape().isEmpty() && text->bubbleShape() != QLatin1String("(null)"))
            return {QStringLiteral("Shape"), QStringLiteral("shape_simple")};
        return {QStringLiteral("Text"), QStringLiteral("textbox_simple")};
    }
    if (dynamic_cast<const SKTLine *>(&g))
        return {QStringLiteral("Line"), QStringLiteral("line_icon")};
    if (auto *table = dynamic_cast<const SKTTable *>(&g)) {
        // Built on the first call and shared by later ones. A grid type that is not a key falls
        // back to Table: "navbar_fixed" gives Menu with menu_bars, an unlisted type gives Table
        // with table_simple.
        static const QHash<QString, LayerKind> grids = {
            {"section", {"Responsive Section", "table_simple"}},
            {"navbar", {"Menu", "menu_bars"}},
            {"navbar_centered", {"Menu", "menu_bars"}},
            {"navbar_fixed", {"Menu", "menu_bars"}},
            {"navbar_fixed_centered", {"Menu", "menu_bars"}},
            {"dropdownmenu", {"Drop Down Menu", "menu_bars"}},
            {"text_carousel", {"Text Carousel", "carousel"}},
            {"collapsible_text_panel", {"Collapsible Text Panel", "collapsible"}},
            {"collapsible_image_panel", {"Collapsible Image Panel", "collapsible"}},
            {"photo_hover_caption", {"Image With Hover Caption", "photo_simple"}},
        };
        return grids.value(table->gridType(), {QStringLiteral("Table"), QStringLiteral("table_simple")});
    }
    if (dynamic_cast<const SKTImage *>(&g))
        return {QStringLiteral("Image"), QStringLiteral("photo_simple")};
    if (dynamic_cast<const SKTGalleryGrid *>(&g))
        return {QStringLiteral("Photo Grid"), QStringLiteral("gallery")};
    if (dynamic_cast<const SKTSlideshow *>(&g))
        return {QStringLiteral("Image Carousel"), QStringLiteral("carousel")};
    // A graphic of no class tested above still gets a row, with this icon and no word.
    return {QString(), QStringLiteral("selection_elliptical_black")};
}

// What a layer row shows of its graphic, read when the list is built.
struct LayerEntry
{
    // Copies, not references: a row made by a later scroll needs no access to a graphic that may
    // have left the page since.
    LayerKind kind;
    QRectF bounds;
    double opacity;
};

// Makes the layer rows as they come into view: a long page opens its list
// at the cost of the rows that show, not of all of them. Rows once made
// stay until the list is rebuilt. Owned by the list's document view.
class LayerRowMaker : public QObject
{
public:
    // The scroll view must already hold its document view, which becomes this object's parent. The
    // first visible rows are made, and passed to adopt, before the constructor returns.
    LayerRowMaker(std::vector<LayerEntry> entries, QScrollArea *scroll, std::function<void(FormatIconView *)> adopt)
        : QObject(scroll->widget()), m_entries(std::move(entries)), m_made(m_entries.size(), false), m_scroll(scroll),
          m_adopt(std::move(adopt))
    {
        // A taller viewport uncovers rows without moving the scroll bar, so resizes are followed
        // as well as scrolling.
        scroll->viewport()->installEventFilter(this);
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeRowsInView(); });
        makeRowsInView();
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            makeRowsInView();
        return false;
    }

private:
    // Turns the scroll position into a range of row indexes and makes those still missing.
    // Scrolled to 400 with a viewport 600 high, top is 370 and bottom 970, giving rows 7 to 19.
    void makeRowsInView()
    {
        const int n = int(m_entries.size());
        const int top = m_scroll->verticalScrollBar()->value() - kLayerTop;
        const int bottom = top + m_scroll->viewport()->height();
        // Near the start top is negative, -30 when unscrolled, and is held at row 0.
        const int first = qMax(0, top / kLayerRowHeight);
        // The - 1 leaves out a row that begins exactly at the bottom edge: bottom 550 ends at row
        // 10, not 11. With no entries last is -1 and the loop does not run.
        const int last = qMin(n - 1, (bottom - 1) / kLayerRowHeight);
        for (int i = first; i <= last; ++i)
            if (!m_made[size_t(i)])
                makeRow(i);
    }

    void makeRow(int i)
    {
        // Marked before the row is built, so a pass started meanwhile cannot make it twice.
        m_made[size_t(i)] = true;
        const LayerEntry &e = m_entries[size_t(i)];
        QWidget *list = m_scroll->widget();
        // Takes the list's present width, so a row made after a resize needs no fitting; those
        // made earlier were widened by ListFollower.
        auto *row = new FormatIconView(QRect(0, kLayerTop + kLayerRowHeight * i, list->width(), kLayerRowHeight), list);
        row->supportsHightlightFlag = true;
        row->imageName = e.kind.image;
        row->iconImageView = new QLabel(row);
        row->iconImageView->resize(kLayerIconSide, kLayerIconSide);
        row->iconImageView->setScaledContents(true);
        // A handful of kinds among many rows: each icon is converted once.
        auto icon = m_icons.constFind(e.kind.image);
        // A null pixmap is stored too, so an image that comes back null is not asked for again by
        // the next row.
        if (icon == m_icons.constEnd())
            icon = m_icons.insert(e.kind.image, iconPixmap(ImageResources::named(e.kind.image)));
        row->iconImageView->setPixmap(*icon);
        const QString word = e.kind.word.isEmpty() ? QString() : StringTables::localized(e.kind.word);
        // Fractions are cut off, not rounded: x 12.9 shows as 12, and opacity 0.5 as 50%. The last
        // percent sign has no digit after it and stays as text.
        const QString geometry = QStringLiteral("x:%1 y:%2 size:%3x%4 opacity:%5%")
                                     .arg(int(e.bounds.x()))
                                     .arg(int(e.bounds.y()))
                                     .arg(int(e.bounds.width()))
                                     .arg(int(e.bounds.height()))
                                     .arg(int(e.opacity * 100));
        // Numbering starts at 0, so the first row reads "Layer 0" above its geometry.
        row->iconLabelString = SideBarLabel::layerText(word, QStringLiteral("Layer %1\n%2").arg(i).arg(geometry));
        // The position in the graphics list as it was when the list was built; it holds only until
        // graphics are added, removed or reordered.
        row->objectIndex = i;
        row->iconLabelFormat = Qt::RichText;
        row->setupSubViews();
        row->setObjectName(QStringLiteral("layerRow_%1").arg(i));
        m_adopt(row);
        // Children added to a shown list stay hidden unless shown.
        if (list->isVisible())
            row->show();
    }

    // Must stay declared before m_made, which is sized from it: members are initialised in
    // declaration order.
    std::vector<LayerEntry> m_entries;
    std::vector<bool> m_made;
    QScrollArea *m_scroll;
    std::function<void(FormatIconView *)> m_adopt;
    QHash<QString, QPixmap> m_icons;
};

} // namespace

// Asks the catalogue which rows suit this edition and page extension, makes a DragIconView for
// each, then sizes the document view by their number and puts it in a scroll view.
void SKTWindowController::showObjectsList()
{
    clearInspectorView();
    m_sideBarEntries.forgetDragIconViews();
    const int W = m_inspectorView->width();
    const QString typeCode = EditionSettings::shared().editionTypeCode;
    const QString extension = m_document ? m_document->pageFileExtension() : QString();

    FlippedNSView *documentView = listDocumentView();
    documentView->setObjectName(QStringLiteral("dragObjectsClipView"));
    headerLabel(StringTables::localized(QStringLiteral("Drag and drop to add")), W, kPaletteHeaderHeight, documentView)
        ->setFont(SideBarLabel::headerFont());

    // Only offered rows are made: the others would take no room and no
    // part in the highlight.
    int k = 0;
    for (const ObjectPaletteRow &row : ObjectPaletteCatalogue::rows()) {
        if (!ObjectPaletteCatalogue::isOffered(row, typeCode, extension))
            continue;
        // Placed by k, which counts only offered rows, so a skipped one leaves no gap: if the
        // second is not offered, the third takes its place at 105.
        auto *entry = new DragIconView(QRect(0, kPaletteHeaderHeight + kPaletteRowHeight * k, W, kPaletteRowHeight),
                                       documentView);
        entry->objectTitle = StringTables::localized(row.title);
        entry->objectDescription = row.objectDescription;
        entry->imageName = row.imageName;
        entry->dragAndDropCodeName = row.dragAndDropCodeName;
        entry->typeArray = row.typeArray;
        entry->createOwnImageFlag = row.createOwnImageFlag;
        entry->shapeFlag = row.shapeFlag;
        entry->zoomBubbleImageFlag = row.zoomBubbleImageFlag;
        entry->iconImageView = new QLabel(entry);
        entry->iconImageView->resize(kPaletteIconSide, kPaletteIconSide);
        entry->iconImageView->setScaledContents(true);
        // A row that draws its own image is asked for it only now, after its fields have been
        // filled from the catalogue.
        entry->iconImageView->setPixmap(iconPixmap(row.createOwnImageFlag ? entry->createShapeImage()
                                                                          : ImageResources::named(row.imageName)));
        entry->iconLabelString = SideBarLabel::paletteText(entry->objectTitle, entry->objectDescription);
        entry->iconLabelFormat = Qt::RichText;
        entry->setupSubViews();
        // Named by catalogue number, not by k, so the name does not shift when other rows are left
        // out.
        entry->setObjectName(QStringLiteral("paletteEntry_%1").arg(row.number));
        m_sideBarEntries.addDragIconView(entry);
        ++k;
    }
    // Three offered rows give 30 + 225 + 130 = 385.
    documentView->setGeometry(0, 0, W, kPaletteHeaderHeight + kPaletteRowHeight * k + kPaletteTrailingSpace);
    listScrollView(m_inspectorView, m_sidebarSwitch->height(), QStringLiteral("dragObjectsScrollView"), documentView);
}

void SKTWindowController::showLayers()
{
    clearInspectorView();
    m_sideBarEntries.forgetLayerIconViews();
    const int W = m_inspectorView->width();
    // A detached window lists no layers, and its editor is not asked.
    const SKTGraphicList graphics = m_detached ? SKTGraphicList() : m_editor->graphics();
    const int n = int(graphics.size());

    FlippedNSView *documentView = listDocumentView();
    documentView->setObjectName(QStringLiteral("dragObjectsClipView"));
    std::vector<LayerEntry> entries;
    entries.reserve(size_t(n));
    for (const SKTGraphicPtr &g : graphics)
        entries.push_back({layerKind(*g), g->bounds(), double(g->opacity())});
    headerLabel((n >= 2 ? QStringLiteral("%1 layers") : QStringLiteral("%1 layer")).arg(n), W, kLayerHeaderHeight,
                documentView);
    // Covers all n rows although few exist yet, so the scroll bar has its full range from the
    // start. The 60 is 30 above the first row and 30 below the last: ten layers give 560.
    documentView->setGeometry(0, 0, W, kLayerRowHeight * n + 60);
    QScrollArea *scroll =
        listScrollView(m_inspectorView, m_sidebarSwitch->height(), QStringLiteral("layersScrollView"), documentView);
    new LayerRowMaker(std::move(entries), scroll, [this](FormatIconView *row) {
        addLayerIconView(row);
    });
}

// Rebuilds the whole list, since rows show copied values, and the new scroll view starts at the
// top again. Without a switch, or with another segment selected, nothing happens.
void SKTWindowController::refreshLayerListing()
{
    if (m_sidebarSwitch && m_sidebarSwitch->selectedSegment() == 2)
        showLayers();
}
