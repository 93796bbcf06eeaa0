/*
 * Builds the ellipse afresh from the current bounds for both the drawn outline and the hit test.
 */
#include "model/SKTCircle.h"

QPainterPath SKTCircle::bezierPathForDrawing()
{
    QPainterPath path;
    path.addEllipse(bounds());
    return path;
}

bool SKTCircle::isContentsUnderPoint(const QPointF &point) const
{
    QPainterPath oval;
    oval.addEllipse(bounds());
    return oval.contains(point);
}
