// Selection handles of a graphic: their points (also on a rotated graphic)
// and hit testing of handles and content.
#include "model/SKTGraphic.h"

#include "edition/DataCentre.h"

#include <QTransform>
#include <array>

namespace {

// Left and top edges belong to a hit area, right and bottom edges do not.
bool hitArea(const QRectF &area, const QPointF &p)
{
    return p.x() >= area.x() && p.x() < area.x() + area.width() && p.y() >= area.y()
           && p.y() < area.y() + area.height();
}

// The corners of `bounds` turned by `degrees` about its centre: upper left,
// upper right, lower right, lower left of the unturned rectangle.
std::array<QPointF, 4> rotatedCorners(const QRectF &bounds, double degrees)
{
    const QTransform t = DataCentre::transformRotatingAroundPoint(bounds.center(), degrees, QTransform());
    return {t.map(bounds.topLeft()), t.map(bounds.topRight()), t.map(bounds.bottomRight()),
            t.map(bounds.bottomLeft())};
}

} // namespace

QPointF SKTGraphic::grabHandlePoint_noRotation(int handle) const
{
    const QRectF b = bounds();
    const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
    switch (handle) {
    case 1: return {x, y};
    case 2: return {x + w / 2, y};
    case 3: return {x + w, y};
    case 4: return {x, y + h / 2};
    case 5: return {x + w, y + h / 2};
    case 6: return {x, y + h};
    case 7: return {x + w / 2, y + h};
    case 8: return {x + w, y + h};
    default: return {x + w, y + h};
    }
}

QPointF SKTGraphic::grabHandlePoint(int handle) const
{
    const auto corners = rotatedCorners(bounds(), rotationAngle());
    switch (handle) {
    case 1: return corners[0];
    case 3: return corners[1];
    case 6: return corners[3];
    default: return corners[2];
    }
}

bool SKTGraphic::isHandleAtPoint(const QPointF &handlePoint, const QPointF &point, float zoom) const
{
    const double t = handleHitSize(zoom);
    QRectF area(handlePoint.x() - t / 2, handlePoint.y() - t / 2, t, t);
    if (isSectionOrTemplate()) {
        // Sections are caught by wide bands, and at the middle of their top
        // and bottom edges by the full-width strips drawn there.
        const QRectF b = bounds();
        const double w = sectionHandleWidth();
        area = QRectF(handlePoint.x() - 5 * t, handlePoint.y() - t / 2, 50 * t, t);
        if (handlePoint == QPointF(b.x() + b.width() / 2, b.y()))
            area = QRectF(0, b.y() - w, b.width(), w);
        else if (handlePoint == QPointF(b.x() + b.width() / 2, b.y() + b.height()))
            area = QRectF(0, b.y() + b.height(), b.width(), w);
    }
    return hitArea(area, point);
}

int SKTGraphic::handleUnderPoint(const QPointF &point, float zoom) const
{
    if (rotationAngle() > 0) {
        // Only the corners of a rotated graphic can be taken.
        const auto c = rotatedCorners(bounds(), rotationAngle());
        if (isHandleAtPoint(c[1], point, zoom))
            return 3;
        if (isHandleAtPoint(c[0], point, zoom))
            return 1;
        if (isHandleAtPoint(c[3], point, zoom))
            return 6;
        if (isHandleAtPoint(c[2], point, zoom))
            return 8;
        return 0;
    }
    for (int handle = 1; handle <= 8; ++handle) {
        if (isHandleAtPoint(grabHandlePoint_noRotation(handle), point, zoom))
            return handle;
    }
    return 0;
}

bool SKTGraphic::isContentsUnderPoint(const QPointF &point) const
{
    if (rotationAngle() > 0)
        return rotatedBoundingPath().contains(point);
    return hitArea(bounds(), point);
}
