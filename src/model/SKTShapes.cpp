#include "model/SKTShapes.h"

#include "edition/DataCentre.h"

#include <QFont>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
#include <cstring>

namespace {

// A star or polygon whose vertices lie on one or two circles: vertex k sits at
// angle theta0 + k * delta (degrees, y growing downward), on the outer circle
// for even k and on the inner circle for odd k (polygons have no inner one).
struct RegularOutline
{
    const char *name;
    int vertices;
    double cx;
    double cy;
    double outerRadius;
    double innerRadius; // 0: a polygon
    double theta0;
    double delta;
};

constexpr RegularOutline kRegularOutlines[] = {
    {"star", 10, 50, 50, 50, 30, -90, 36},
    {"star2", 10, 50, 50, 50, 30, 90, -36},
    {"star4", 8, 50, 50, 50, 30, 90, -45},
    {"star4b", 8, 50, 50, 50, 18.92, 90, -45},
    {"star10", 20, 50, 50, 50, 39.692, 90, -18},
    {"star25", 50, 50, 50, 50, 43.674, 90, -7.2},
    {"octagon", 16, 51, 50, 50, 42.55, 90, -22.5},
    {"triangle", 3, 50, 50, 50, 0, -90, 120},
    {"pyramid", 6, 50, 50, 50, 19.94, 90, -60},
    {"polygon5", 5, 50, 50, 50, 0, 90, -72},
    {"polygon6", 6, 50, 50, 50, 0, 90, -60},
    {"polygon7", 7, 50, 50, 50, 0, 90, -360.0 / 7.0},
    {"polygon10", 10, 50, 50, 50, 0, 90, -36},
    {"polygon12", 12, 50, 50, 50, 0, 90, -30},
};

// The outlines are fixed to two decimals so every caller (drawing, clipping,
// hit-testing, the palette) sees the same vertices.
double roundToHundredths(double value)
{
    const double rounded = std::round(value * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded; // no negative zero
}

QPainterPath regularOutline(const RegularOutline &shape)
{
    QPainterPath path;
    for (int k = 0; k < shape.vertices; ++k) {
        const double radius = (shape.innerRadius > 0 && (k % 2) == 1) ? shape.innerRadius : shape.outerRadius;
        const double theta = qDegreesToRadians(shape.theta0 + k * shape.delta);
        const QPointF vertex(roundToHundredths(shape.cx + radius * std::cos(theta)),
                             roundToHundredths(shape.cy + radius * std::sin(theta)));
        if (k == 0)
            path.moveTo(vertex);
        else
            path.lineTo(vertex);
    }
    path.closeSubpath();
    return path;
}

// Rounded rectangle whose corner radius is limited to half the shorter side,
// so an oversized radius gives a circle or a capsule.
void addClampedRoundedRect(QPainterPath &path, const QRectF &rect, double radius)
{
    const double limit = std::min(rect.width(), rect.height()) / 2.0;
    const double r = std::min(radius, limit);
    path.addRoundedRect(rect, r, r);
}

} // namespace

QStringList SKTShapes::shapeNames()
{
    QStringList names;
    for (const char *name : kShapeNames)
        names << QString::fromLatin1(name);
    return names;
}

QPainterPath DataCentre::grabShapeBezierPath(const QString &shapeName)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (shapeName.isEmpty())
        return path;

    for (const RegularOutline &shape : kRegularOutlines) {
        if (shapeName == QLatin1String(shape.name)) {
            QPainterPath outline = regularOutline(shape);
            outline.setFillRule(Qt::WindingFill);
            return outline;
        }
    }

    // The remaining outlines, in box coordinates with y growing downward.
    if (shapeName == QLatin1String("triangle2")) {
        path.moveTo(50, 80);
        path.lineTo(93.3, 5);
        path.lineTo(6.7, 5);
        path.closeSubpath();
    } else if (shapeName == QLatin1String("square")) {
        path.addRect(QRectF(10, 10, 80, 80));
    } else if (shapeName == QLatin1String("square_roundcorners")) {
        addClampedRoundedRect(path, QRectF(10, 10, 80, 80), 10);
    } else if (shapeName == QLatin1String("circle")) {
        addClampedRoundedRect(path, QRectF(10, 10, 80, 80), 100);
    } else if (shapeName == QLatin1String("rectangle")) {
        path.addRect(QRectF(10, 20, 80, 60));
    } else if (shapeName == QLatin1String("rectangle_roundcorners")) {
        addClampedRoundedRect(path, QRectF(10, 20, 80, 60), 10);
    }
    return path;
}
