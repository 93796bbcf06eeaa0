#include "model/SKTRectangle.h"

QPainterPath SKTRectangle::bezierPathForDrawing()
{
    QPainterPath path;
    const QRectF b = bounds();
    // Radii larger than half the shorter side are limited to it.
    const double r = std::min({cornerRadius(), b.width() / 2.0, b.height() / 2.0});
    path.addRoundedRect(b, std::max(0.0, r), std::max(0.0, r));
    return path;
}
