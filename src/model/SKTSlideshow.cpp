/*
 * Keeps an ordered slide list and a current index, lays the slides out in a horizontal strip and
 * paints the current one with its arrows. Drawing first reruns the layout, which stores an image
 * size in each slide; currentSlideRect() reads that size, so its answer is only as fresh as the
 * last layout. Clicks are tested against the same arrow rectangles that are painted, and they move
 * the index within the list.
 */
#include "model/SKTSlideshow.h"

#include "edition/DataCentre.h"
#include "model/SKTTable.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kLightGrey = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);

// Unlike QRectF::contains(), this leaves out the right and bottom edges.
bool slideRectHolds(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// Qt measures dashes in pen widths, so with the width of 1 here {5, 5} is five units on and five
// off, and a phase of 5 starts the line in the gap. Flat caps keep the dashes from growing into
// the gaps.
QPen patternPen(const QColor &color, std::initializer_list<qreal> onOff, qreal phase)
{
    QPen pen(color, 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(QList<qreal>(onOff));
    pen.setDashOffset(phase);
    return pen;
}

void paintArrow(QPainter *p, const QRectF &area, bool next)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0, 0, 0, 110));
    p->drawRoundedRect(area.adjusted(2, 2, -2, -2), 4, 4);
    QPainterPath chevron;
    const qreal cx = area.center().x();
    const qreal cy = area.center().y();
    // An area 40 wide gives a = 8, so the chevron is 8 wide and 16 high around the centre.
    const qreal a = area.width() * 0.2;
    if (next) {
        chevron.moveTo(cx - a / 2, cy - a);
        chevron.lineTo(cx + a / 2, cy);
        chevron.lineTo(cx - a / 2, cy + a);
    } else {
        chevron.moveTo(cx + a / 2, cy - a);
        chevron.lineTo(cx - a / 2, cy);
        chevron.lineTo(cx + a / 2, cy + a);
    }
    QPen pen(Qt::white, 3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawPath(chevron);
    p->restore();
}

} // namespace

void SKTSlideshow::initWithProperties(const PropertyDictionary &dict)
{
    SKTGraphic::initWithProperties(dict);
    // A list of its own, holding the same slide records.
    m_imageArray = SKTTable::imageListFromValue(dict.value(QStringLiteral("imageArray")));
    // Null entries go here because layout and drawing dereference each slide without a test; code
    // that edits imageArray() in place has to keep to that rule.
    m_imageArray.removeAll(nullptr);
    m_currentImageIndex = 0;
}

QRectF SKTSlideshow::drawingBounds(float zoom) const
{
    return SKTGraphic::drawingBounds(zoom).united(bounds().adjusted(-1, -1, 1, 1));
}

bool SKTSlideshow::isContentsUnderPoint(const QPointF &point) const
{
    return bounds().contains(point);
}

void SKTSlideshow::addIntoImageArray(const TransformViewPtr &slide)
{
    if (!slide)
        return;
    m_imageArray.append(slide);
    m_currentImageIndex = int(m_imageArray.size()) - 1;
    setBounds(bounds());
}

void SKTSlideshow::grabTransformViewBounds()
{
    const QRectF b = bounds();
    const int W = int(b.width());
    for (int i = 0; i < m_imageArray.size(); ++i) {
        TransformView &slide = *m_imageArray.at(i);
        slide.setSlideWidth(W);
        const QSize size = DataCentre::returnNewSize(QSizeF(slide.originalWidth(), slide.originalHeight()), W);
        // A slide smaller than the slideshow is centred, and a larger one is pinned to the edge
        // instead of getting a negative offset: in a height of 300, a 200-high slide gets 50 and a
        // 340-high one gets 0.
        const int dy = std::max(int((b.height() - size.height()) / 2), 0);
        const int dx = std::max(int((b.width() - size.width()) / 2), 0);
        // The strip advances by the unrounded width although W is truncated: at a width of 400.5,
        // W is 400 and slide 2 starts at 801 plus dx.
        slide.setFrame(QRectF(dx + i * b.width(), dy, size.width(), size.height()));
        // A view's bounds follow its frame's size.
        slide.setBounds(QRectF(slide.bounds().topLeft(), QSizeF(size)));
        slide.setImageSize(QSizeF(size));
    }
}

QRectF SKTSlideshow::nextArrowRect() const
{
    const QRectF b = bounds();
    // The area starts at mid-height and reaches down from there; with y = 0 and a height of 300 it
    // spans 150 to 200.
    return QRectF(b.x() + b.width() - kArrowWidth, b.y() + b.height() / 2, kArrowWidth, kArrowHeight);
}

QRectF SKTSlideshow::previousArrowRect() const
{
    const QRectF b = bounds();
    return QRectF(b.x(), b.y() + b.height() / 2, kArrowWidth, kArrowHeight);
}

bool SKTSlideshow::nextButtonClicked(const QPointF &point) const
{
    return slideRectHolds(nextArrowRect(), point);
}

bool SKTSlideshow::previousButtonClicked(const QPointF &point) const
{
    return slideRectHolds(previousArrowRect(), point);
}

void SKTSlideshow::moveSlideForward()
{
    // With no slides the limit is -1, so an index of 0 stays where it is.
    if (m_currentImageIndex < totalNumofSlides() - 1)
        ++m_currentImageIndex;
}

void SKTSlideshow::moveSlideBackward()
{
    if (m_currentImageIndex > 0)
        --m_currentImageIndex;
}

void SKTSlideshow::activateSlideshowArrows(const QPointF &point)
{
    // In a slideshow narrower than 80 the two arrow areas overlap, and the next arrow wins there.
    if (nextButtonClicked(point))
        moveSlideForward();
    else if (previousButtonClicked(point))
        moveSlideBackward();
    else
        return;
    // Setting the bounds again redraws the slideshow.
    setBounds(bounds());
}

QRect SKTSlideshow::currentSlideRect() const
{
    // setCurrentImageIndex() stores its value as given, so the range is tested here before the
    // list is read.
    if (m_currentImageIndex < 0 || m_currentImageIndex >= m_imageArray.size())
        return {};
    const QRectF b = bounds();
    const QSizeF size = m_imageArray.at(m_currentImageIndex)->imageSize();
    const int y = int(b.y() + std::max((b.height() - int(size.height())) / 2, 0.0));
    return QRect(int(b.x()), y, int(size.width()), int(size.height()));
}

QPainterPath SKTSlideshow::bezierPathForDrawing()
{
    QPainterPath path;
    path.addRect(bounds());
    // Asking for the path can change the graphic, so the fill is set only when it is not already
    // clear.
    if (fillColor().alpha() != 0)
        setFillColor(QColor(Qt::transparent));
    return path;
}

void SKTSlideshow::drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited)
{
    // Layout, slide numbers and the current slide's template settings are brought up to date
    // before the painter is tested, so a call with a null painter still refreshes the slide
    // records.
    grabTransformViewBounds();
    for (int i = 0; i < m_imageArray.size(); ++i)
        m_imageArray.at(i)->setSlideNumber(i);
    if (m_currentImageIndex >= 0 && m_currentImageIndex < m_imageArray.size()) {
        TransformView &current = *m_imageArray.at(m_currentImageIndex);
        current.setTemplateName(templateName());
        current.setSelectable(selectable());
    }
    if (!painter)
        return;

    const QRectF b = bounds();
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(patternPen(kLightGrey, {5, 5}, 5));
    painter->drawRect(b);

    if (isBeingCreateOrEdited) {
        const QPainterPath path = bezierPathForDrawing();
        if (isDrawingStroke()) {
            // The border takes the font colour and a fixed width of 1; a style other than the
            // three named here draws no border.
            const QString style = borderStyle();
            QPen pen(fontColor(), 1);
            bool stroke = true;
            if (style == QLatin1String("dashed"))
                pen = patternPen(fontColor(), {5, 5}, 5);
            else if (style == QLatin1String("dotted"))
                pen = patternPen(fontColor(), {3, 1}, 3);
            else if (style != QLatin1String("solid"))
                stroke = false;
            if (stroke) {
                painter->setPen(pen);
                painter->drawPath(path);
            }
        }
    } else if (shadowFlag() == 1) {
        const QRectF inner = b.adjusted(10, 10, -10, -10);
        painter->setPen(QPen(QColor(0, 0, 0, 90), 1));
        painter->drawRect(inner.translated(0, 2));
        painter->setPen(QPen(kLightGrey, 1));
        painter->drawRect(inner);
    }

    const QRect slideRect = currentSlideRect();
    if (!slideRect.isNull()) {
        const QImage image = m_imageArray.at(m_currentImageIndex)->image();
        if (!image.isNull()) {
            // The grey rectangle sits one unit to the right, so an opaque image covers all of it
            // but a thin strip along its right edge.
            if (shadowFlag() == 1)
                painter->fillRect(QRectF(slideRect).translated(1, 0), QColor(128, 128, 128, 160));
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter->drawImage(QRectF(slideRect), image);
            painter->restore();
        }
    }
    // The arrows come last, to lie over the image, and use the same limits as moveSlideBackward()
    // and moveSlideForward(), so one shows only where there is a slide to move to.
    if (m_currentImageIndex > 0)
        paintArrow(painter, previousArrowRect(), false);
    if (m_currentImageIndex < totalNumofSlides() - 1)
        paintArrow(painter, nextArrowRect(), true);
    painter->restore();
}
