#pragma once
#include "model/SKTGraphic.h"

// The oval inscribed in the bounds; made by scripting or pasted.
class SKTCircle : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTCircle"); }
    QPainterPath bezierPathForDrawing() override;
    // Fills and strokes the oval with the fill and stroke settings
    // (model/SKTCircle_draw.cpp).
    void drawContentsInView(QPainter *painter, bool isBeingCreateOrEdited) override;
    // Interior of the oval, whatever the fill.
    bool isContentsUnderPoint(const QPointF &point) const override;
};
