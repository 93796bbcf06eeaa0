// Circles paint their oval with their fill and stroke, so that pasted and
// scripted ones are visible.
#include "model/SKTCircle.h"
#include "model/SKTShapeDrawing.h"

void SKTCircle::drawContentsInView(QPainter *painter, bool)
{
    SKTDrawing::paintOutlineWithFillAndStroke(painter, *this, bezierPathForDrawing());
}
