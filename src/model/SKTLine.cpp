/*
 * Keeps a straight line's geometry as the inherited bounds rectangle plus two direction flags, and
 * works out both end points from them on demand. Setting an end point, dragging a handle or
 * setting the bounds ends in applyBounds, which stores flags and rectangle together and tells
 * observers about the end points. Property dictionaries and undo carry the end points instead of
 * the bounds. The arrow helpers give the heads and the shortened shaft.
 */
#include "model/SKTLine.h"

#include "model/SKTPropertyForms.h"
#include "platform/UndoManager.h"

#include <QHash>
#include <cmath>

// The flags say which corners the line joins. Begin (50, 10) and end (20, 40) give the rectangle
// (20, 10, 30, 30) with right false and down true, from which beginPoint() gets back x = 20 + 30
// and y = 10. Equal coordinates give false, which does no harm as that side has length 0.
QRectF SKTLine::boundsWithBeginPoint(const QPointF &begin, const QPointF &end, bool *pointsRight, bool *pointsDown)
{
    if (pointsRight)
        *pointsRight = begin.x() < end.x();
    if (pointsDown)
        *pointsDown = begin.y() < end.y();
    return QRectF(std::min(begin.x(), end.x()), std::min(begin.y(), end.y()), std::abs(end.x() - begin.x()),
                  std::abs(end.y() - begin.y()));
}

QPointF SKTLine::beginPoint() const
{
    const QRectF b = bounds();
    return QPointF(m_pointsRight ? b.left() : b.x() + b.width(), m_pointsDown ? b.top() : b.y() + b.height());
}

QPointF SKTLine::endPoint() const
{
    const QRectF b = bounds();
    return QPointF(m_pointsRight ? b.x() + b.width() : b.left(), m_pointsDown ? b.y() + b.height() : b.top());
}

void SKTLine::applyBounds(const QRectF &rect, bool right, bool down)
{
    // The old end points must be read before the flags or bounds change, as both are computed from
    // them.
    const bool observed = hasObservers();
    const QPointF oldBegin = observed ? beginPoint() : QPointF();
    const QPointF oldEnd = observed ? endPoint() : QPointF();
    // The flags go first, so anything run from the base setter already sees the new direction.
    m_pointsRight = right;
    m_pointsDown = down;
    SKTGraphic::setBounds(rect);
    // The end points depend on the bounds.
    if (observed) {
        // Both keys are reported whichever end moved, so an observer may get an old value equal to
        // the current one.
        notifyChange(QStringLiteral("beginPoint"), oldBegin);
        notifyChange(QStringLiteral("endPoint"), oldEnd);
    }
}

void SKTLine::setBounds(const QRectF &rect)
{
    // The direction is kept, so a moved or resized rectangle takes both end points with it.
    applyBounds(rect, m_pointsRight, m_pointsDown);
}

void SKTLine::setBeginPoint(const QPointF &point)
{
    bool right = false, down = false;
    // The other end stays put while the rectangle is rebuilt around it. With begin (0, 0) and end
    // (10, 10), moving the begin point to (30, 0) gives (10, 0, 20, 10) and turns right to false;
    // the end point still reads (10, 10).
    const QRectF r = boundsWithBeginPoint(point, endPoint(), &right, &down);
    applyBounds(r, right, down);
}

void SKTLine::setEndPoint(const QPointF &point)
{
    bool right = false, down = false;
    const QRectF r = boundsWithBeginPoint(beginPoint(), point, &right, &down);
    applyBounds(r, right, down);
}

PropertyDictionary SKTLine::properties() const
{
    PropertyDictionary d = SKTGraphic::properties();
    // A rectangle alone can't tell which diagonal the line runs along; the two points let
    // initWithProperties restore the flags too.
    d.remove(QStringLiteral("bounds"));
    d.insert(QStringLiteral("beginPoint"), SKTForms::stringFromPoint(beginPoint()));
    d.insert(QStringLiteral("endPoint"), SKTForms::stringFromPoint(endPoint()));
    d.insert(QStringLiteral("drawBeginArrow"), SKTForms::intString(drawBeginArrow() ? 1 : 0));
    d.insert(QStringLiteral("drawEndArrow"), SKTForms::intString(drawEndArrow() ? 1 : 0));
    return d;
}

void SKTLine::initWithProperties(const PropertyDictionary &dict)
{
    SKTGraphic::initWithProperties(dict);
    // A missing or non-string value gives (0, 0), as does text that doesn't hold exactly two
    // numbers.
    auto point = [&dict](const char *key) {
        const QVariant v = dict.value(QLatin1String(key));
        return SKTForms::isString(v) ? SKTForms::pointFromString(v.toString()) : QPointF();
    };
    const QPointF begin = point("beginPoint");
    const QPointF end = point("endPoint");
    // Written straight to the members, so this step sends no change notifications.
    m_bounds = boundsWithBeginPoint(begin, end, &m_pointsRight, &m_pointsDown);
    m_drawBeginArrow = SKTForms::toInt(dict.value(QStringLiteral("drawBeginArrow"))) != 0;
    m_drawEndArrow = SKTForms::toInt(dict.value(QStringLiteral("drawEndArrow"))) != 0;
    // The path is dropped; the call is made for its side effect of giving a dashed or dotted line
    // of width 0 a width of 1.
    bezierPathForDrawing();
}

SKTGraphicPtr SKTLine::copy() const
{
    SKTGraphicPtr g = SKTGraphic::copy();
    if (auto *line = dynamic_cast<SKTLine *>(g.get())) {
        // Without matching flags the copy could run along the other diagonal of the same bounds.
        line->m_pointsRight = m_pointsRight;
        line->m_pointsDown = m_pointsDown;
    }
    return g;
}

QStringList SKTLine::keysForValuesToObserveForUndo() const
{
    QStringList keys = SKTGraphic::keysForValuesToObserveForUndo();
    // Restoring only the bounds would not bring back the direction of a line that was flipped by
    // dragging one end past the other.
    keys.removeAll(QStringLiteral("bounds"));
    keys << QStringLiteral("beginPoint") << QStringLiteral("endPoint");
    return keys;
}

QString SKTLine::presentablePropertyNameForKey(const QString &key) const
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("beginPoint"), UndoManager::localizedString(QStringLiteral("Beginpoint"))},
        {QStringLiteral("endPoint"), UndoManager::localizedString(QStringLiteral("Endpoint"))},
    };
    const auto it = names.constFind(key);
    return it != names.constEnd() ? *it : SKTGraphic::presentablePropertyNameForKey(key);
}

QSet<QString> SKTLine::keyPathsForValuesAffectingDrawingContents() const
{
    // Built once, from the line that asks first, and then shared by all lines.
    static const QSet<QString> keys = [this] {
        QSet<QString> k = SKTGraphic::keyPathsForValuesAffectingDrawingContents();
        k.unite({QStringLiteral("opacity"), QStringLiteral("borderWidth"), QStringLiteral("borderStyle"),
                QStringLiteral("borderHexColorString"), QStringLiteral("borderColor"), QStringLiteral("drawEndArrow"),
                QStringLiteral("drawBeginArrow")});
        return k;
    }();
    return keys;
}

int SKTLine::resizeByMovingHandle(int handle, const QPointF &point)
{
    if (handle == 1)
        setBeginPoint(point);
    else if (handle == 2)
        setEndPoint(point);
    // Handles belong to end points and not to corners, so the number stays valid even when the
    // line flips. Other handle numbers change nothing.
    return handle;
}

QPointF SKTLine::generateArrowBasePoint(const QPointF &from, const QPointF &tip) const
{
    // Steps back one border width from the tip. From (0, 0) to a tip at (100, 0) with width 4 the
    // shaft ends at (96, 0), inside the head, so its blunt end doesn't show beside the point.
    const float a = std::atan2(float(tip.y() - from.y()), float(tip.x() - from.x()));
    const float w = float(borderWidth());
    return QPointF(tip.x() - w * std::cos(a), tip.y() - w * std::sin(a));
}

QPainterPath SKTLine::generateArrowPath(const QPointF &from, const QPointF &tip) const
{
    const float a = std::atan2(float(tip.y() - from.y()), float(tip.x() - from.x()));
    const float w2 = 2.0f * float(borderWidth());
    // The sides leave the tip at 45 degrees on either side of the line, each two widths long. With
    // the same numbers the back corners lie near (94.3, 5.7) and (94.3, -5.7). Width 0 collapses
    // the head to a point.
    const float q = float(M_PI / 4.0);
    QPainterPath p(tip);
    p.lineTo(tip.x() - w2 * std::cos(a - q), tip.y() - w2 * std::sin(a - q));
    p.lineTo(tip.x() - w2 * std::cos(a + q), tip.y() - w2 * std::sin(a + q));
    p.closeSubpath();
    return p;
}

QPainterPath SKTLine::bezierPathForDrawing()
{
    const QPointF b = beginPoint();
    const QPointF e = endPoint();
    const QPointF start = drawBeginArrow() ? generateArrowBasePoint(e, b) : b;
    const QPointF end = drawEndArrow() ? generateArrowBasePoint(b, e) : e;
    const QString style = borderStyle();
    if ((style == QLatin1String("dashed") || style == QLatin1String("dotted")) && borderWidth() == 0)
        setBorderWidth(1);
    QPainterPath path(start);
    path.lineTo(end);
    return path;
}
