// Drawing, handles and hit testing of lines.
#include "model/SKTDrawing.h"
#include "model/SKTLine.h"

#include <QPainter>
#include <cmath>

void SKTLine::drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited)
{
    if (!painter)
        return;
    // Settles a dashed or dotted width of 0 and gives the shaft.
    const QPainterPath shaft = bezierPathForDrawing();
    const QColor c = SKTDrawing::withAlpha(borderColor().isValid() ? borderColor() : QColor(Qt::black), opacity());
    const QPointF b = beginPoint();
    const QPointF e = endPoint();
    const int passes = isBeingCreateOrEdited ? 2 : 1;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < passes; ++i) {
        SKTDrawing::strokeWithBorderStyle(painter, shaft, borderStyle(), borderWidth(), c);
        // Heads are filled whatever the style, also with no shaft.
        if (drawBeginArrow())
            painter->fillPath(generateArrowPath(e, b), c);
        if (drawEndArrow())
            painter->fillPath(generateArrowPath(b, e), c);
    }
    painter->restore();
}

void SKTLine::drawHandlesInView(QPainter *painter, float zoom)
{
    drawHandleInView(painter, beginPoint(), zoom);
    drawHandleInView(painter, endPoint(), zoom);
}

int SKTLine::handleUnderPoint(const QPointF &point, float zoom) const
{
    if (isHandleAtPoint(beginPoint(), point, zoom))
        return 1;
    if (isHandleAtPoint(endPoint(), point, zoom))
        return 2;
    return 0;
}

bool SKTLine::isContentsUnderPoint(const QPointF &point) const
{
    const float w = float(borderWidth());
    const float tolerance = w / 10.0f + 10.0f;
    const QRectF b = bounds();
    // A level or upright line of width 0 has bounds of no area once grown
    // by its width; the tolerance keeps it hittable.
    float grow = w;
    if ((b.width() + 2 * grow) <= 0 || (b.height() + 2 * grow) <= 0)
        grow = tolerance;
    const double left = b.x() - grow, top = b.y() - grow;
    const double right = b.x() + b.width() + grow, bottom = b.y() + b.height() + grow;
    if (!(point.x() >= left && point.x() < right && point.y() >= top && point.y() < bottom))
        return false;
    const QPointF B = beginPoint();
    const QPointF E = endPoint();
    const float dx = float(E.x() - B.x());
    if (dx == 0)
        return std::abs(float(point.x() - B.x())) <= tolerance;
    const float dy = float(E.y() - B.y());
    return std::abs(float(point.x() - B.x()) * dy / dx - float(point.y() - B.y())) <= tolerance;
}
