#pragma once
#include "model/SKTGraphic.h"

// The oval inscribed in the bounds; made by scripting or pasted.
class SKTCircle : public SKTGraphic
{
public:
    QString className() const override { return QStringLiteral("SKTCircle"); }
    QPainterPath bezierPathForDrawing() override;
    // Interior of the oval, whatever the fill.
    bool isContentsUnderPoint(const QPointF &point);
};
