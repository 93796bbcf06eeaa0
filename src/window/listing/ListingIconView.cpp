/*
 * Lays out and paints the texts under a page tile and handles the mouse on them. setLabelFrames()
 * stores three rectangles that are shared by painting, label placement and hit testing, indexed by
 * ZibNSButton::LabelKind. A text is painted by paintEvent() until the tile has made a real QLabel
 * for it, which placeLabels() then moves into the same rectangle. Presses inside a rectangle are
 * passed to the tile, and startDrag() packs the tile's page name for the listing's drop code.
 */
#include "window/listing/ListingIconView.h"
#include "window/ApplicationOwned.h"

#include <QFontMetricsF>
#include "window/listing/ZibNSButton.h"

#include "edition/EditionSettings.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
constexpr int kDragImageOffset = 16;

// Starts the tiles' drags in place of QDrag::exec when set (tests), for the
// application's life: by setDragStarter.
struct ListingTileDragStarter
{
    ListingIconView::DragStarter start;
};

// Gives access to the stored starter itself, so setDragStarter() can replace it. While it is
// empty, startDrag() runs a real QDrag.
ListingIconView::DragStarter &listingTileDragStarter()
{
    return applicationOwned<ListingTileDragStarter>().start;
}

} // namespace

ListingIconView::ListingIconView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listingIconView"));
}

ZibNSButton *ListingIconView::zibButton() const
{
    return m_zibButton.data();
}

void ListingIconView::setZibButton(ZibNSButton *tile)
{
    // Held in a QPointer, so it turns null by itself if the tile is deleted elsewhere. The methods
    // here therefore check it before use.
    m_zibButton = tile;
    if (tile)
        tile->setParent(this);
}

void ListingIconView::setLabelFrames(const QRect &title, const QRect &name, const QRect &time)
{
    const std::array<QRect, 3> frames = {title, name, time};
    // Unchanged frames cost no repaint, but they also skip placeLabels(). A label made later needs
    // a direct call to placeLabels() to get into its frame.
    if (frames == m_labelFrames)
        return;
    m_labelFrames = frames;
    placeLabels();
    update();
}

void ListingIconView::placeLabels()
{
    // The frames stay stored without a tile, so they can be set before the tile is.
    if (!m_zibButton)
        return;
    for (int i = 0; i < ZibNSButton::kLabelCount; ++i) {
        QLabel *label = m_zibButton->madeLabel(ZibNSButton::LabelKind(i));
        // No label made for this text yet: paintEvent() draws it instead.
        if (!label)
            continue;
        const QRect &frame = m_labelFrames[i];
        if (frame.isEmpty()) {
            label->hide();
            continue;
        }
        // The label becomes a child of the cell because the frames are in the cell's coordinates.
        // Changing the parent hides a widget, which is why show() follows.
        if (label->parentWidget() != this)
            label->setParent(this);
        label->setGeometry(frame);
        label->show();
    }
}

void ListingIconView::paintEvent(QPaintEvent *event)
{
    const PageTileLooks *looks = m_zibButton ? m_zibButton->looks() : nullptr;
    if (!looks)
        return;
    QPainter p(this);
    for (int i = 0; i < ZibNSButton::kLabelCount; ++i) {
        const auto kind = ZibNSButton::LabelKind(i);
        const QRect &frame = m_labelFrames[i];
        // A made label draws itself.
        if (frame.isEmpty() || !frame.intersects(event->rect()) || m_zibButton->madeLabel(kind))
            continue;
        // As a plain-text, centred label with these looks would draw.
        const bool highlighted = m_zibButton->labelHighlighted(kind);
        const QPalette &palette = highlighted ? looks->highlighted : looks->plain;
        // The background is filled just for a highlighted text. Otherwise the cell's own
        // background shows through.
        if (highlighted)
            p.fillRect(frame, palette.brush(QPalette::Window));
        // Set anew for each text, because drawLabelText() may leave a smaller font on the painter.
        p.setFont(kind == ZibNSButton::TitleLabel ? looks->title : looks->small);
        drawLabelText(p, frame, m_zibButton->labelText(kind), palette, isEnabled(), this);
    }
}

QFont ListingIconView::fittedFont(const QFont &font, const QString &text, int width)
{
    // Smaller, down to a size still read with ease, rather than cut.
    constexpr qreal kSmallest = 7;
    QFont fitted = font;
    qreal size = font.pointSizeF();
    // Shrinks in half-point steps until the text fits with 2 pixels to spare or 7 points is
    // reached. From 8 points the sizes tried are 7.5 and 7; a font already at 7 or below is
    // returned unchanged.
    while (size > kSmallest && QFontMetricsF(fitted).horizontalAdvance(text) > width - 2) {
        size = std::max(kSmallest, size - 0.5);
        fitted.setPointSizeF(size);
    }
    return fitted;
}

void ListingIconView::drawLabelText(QPainter &painter, const QRect &frame, const QString &text, const QPalette &palette,
                                    bool enabled, const QWidget *widget)
{
    // The direction follows the text itself, not the layout direction of the widget or
    // application.
    const int direction = text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    // A font sized in pixels reports a point size of -1. It can't be stepped down in points, so it
    // is left as it is and just elided.
    if (painter.font().pointSizeF() > 0)
        painter.setFont(fittedFont(painter.font(), text, frame.width()));
    // Elided with the font now on the painter, after shrinking. The width is kept from going below
    // 0 for very narrow frames.
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideLeft, std::max(0, frame.width() - 2));
    widget->style()->drawItemText(&painter, frame, Qt::AlignCenter | direction, palette, enabled, shown,
                                  QPalette::WindowText);
}

QString ListingIconView::pageTileMimeType()
{
    return QStringLiteral("application/x-zib-page-tile");
}

void ListingIconView::setDragStarter(DragStarter starter)
{
    listingTileDragStarter() = std::move(starter);
}

bool ListingIconView::startDrag(const QPoint &point)
{
    if (!EditionSettings::shared().dragAndDropEditor || !m_zibButton)
        return false;
    auto *data = new QMimeData;
    // The payload for a page named "index" is "DragAndDrop/index". The drop side checks and strips
    // that same prefix, so both must change together.
    data->setData(pageTileMimeType(),
                  (QString::fromLatin1(kDragPrefix) + u'/' + m_zibButton->pageName()).toUtf8());
    QPixmap image = QPixmap::fromImage(m_zibButton->image());
    // A tile without an image is dragged as a picture of the widget as it looks now.
    if (image.isNull())
        image = m_zibButton->grab();
    // The image hangs 16 points up and left of the pointer.
    const QPoint hotSpot(kDragImageOffset, kDragImageOffset);
    if (const DragStarter &start = listingTileDragStarter()) {
        start(this, data, image, hotSpot);
        return true;
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(image);
    drag->setHotSpot(hotSpot);
    // Copy has to be among the offered actions because the listing's drop handling sets
    // CopyAction. exec() blocks until the drag ends, and its result is not used: true means that a
    // drag was run, not that it was dropped.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    return true;
}

bool ListingIconView::onLabel(const QPoint &point) const
{
    if (!m_zibButton)
        return false;
    // Empty frames belong to hidden texts and take no hits.
    for (const QRect &frame : m_labelFrames)
        if (!frame.isEmpty() && frame.contains(point))
            return true;
    return false;
}

void ListingIconView::mousePressEvent(QMouseEvent *event)
{
    // The labels take no clicks of their own: the tile answers for them.
    m_labelPressed = false;
    if (event->button() == Qt::LeftButton && onLabel(event->position().toPoint())) {
        // The tile's answer decides whether the release may count as a click. The event is
        // accepted either way, so it does not go on to the parent.
        m_labelPressed = m_zibButton->mouseDown();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ListingIconView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool pressed = m_labelPressed;
    // Cleared before anything else, so one press gives at most one click, even if the release
    // lands elsewhere.
    m_labelPressed = false;
    // The release may be on a different label from the press: down on the title and up on the name
    // is still a click. The tile is checked again because it may have gone since the press.
    if (pressed && event->button() == Qt::LeftButton && onLabel(event->position().toPoint()) && m_zibButton) {
        event->accept();
        // Comes last: nothing of the cell is touched after it, whatever the click sets off.
        m_zibButton->click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
