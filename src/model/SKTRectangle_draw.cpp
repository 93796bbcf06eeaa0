// Rectangles paint their outline with their fill and stroke, so that pasted
// and scripted ones are visible.
#include "edition/DataCentre.h"
#include "model/SKTDrawing.h"
#include "model/SKTRectangle.h"
#include "model/SKTShapeDrawing.h"

#include <QPainter>
#include <QPen>

void SKTDrawing::paintOutlineWithFillAndStroke(QPainter *painter, const SKTGraphic &g, const QPainterPath &outline)
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (g.rotationAngle() > 0)
        painter->setTransform(
            DataCentre::transformRotatingAroundPoint(g.bounds().center(), g.rotationAngle(), QTransform()), true);
    if (g.isDrawingFill() && g.fillColor().isValid())
        painter->fillPath(outline, withAlpha(g.fillColor(), g.opacity() * g.fillColor().alphaF()));
    if (g.isDrawingStroke()) {
        const QColor stroke = g.strokeColor().isValid() ? g.strokeColor() : QColor(Qt::black);
        QPen pen(withAlpha(stroke, g.opacity() * stroke.alphaF()));
        // A width of 0 draws the thinnest line the device shows.
        pen.setWidthF(g.strokeWidth() > 0 ? g.strokeWidth() : 0.0);
        pen.setCosmetic(!(g.strokeWidth() > 0));
        pen.setJoinStyle(Qt::MiterJoin);
        painter->strokePath(outline, pen);
    }
    painter->restore();
}

void SKTRectangle::drawContentsInView(QPainter *painter, bool)
{
    SKTDrawing::paintOutlineWithFillAndStroke(painter, *this, bezierPathForDrawing());
}
