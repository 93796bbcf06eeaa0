/*
 * Paints a strip of ticks, labels and marker lines aligned with a canvas elsewhere in the window.
 * The setters store a value and ask for a repaint; paintEvent then works everything out afresh
 * from the unit and the canvas's zoom and place. Ticks and markers both start from rulerPosition,
 * so they share one origin. Nothing here listens to the canvas, so a zoom or scroll shows at the
 * next repaint.
 */
#include "canvas/SKTRulerView.h"

#include "canvas/SKTGraphicView.h"
#include "edition/EditionSettings.h"
#include "edition/RulerUnits.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

SKTRulerView::SKTRulerView(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("horizontalRuler") : QStringLiteral("verticalRuler"));
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
}

void SKTRulerView::setGraphicView(SKTGraphicView *view)
{
    // The pointer is borrowed and read at each paint, so the canvas must outlive the ruler or be
    // replaced here first; null leaves a bare strip.
    m_view = view;
    update();
}

void SKTRulerView::setMarkers(const QList<double> &markers)
{
    if (markers == m_markers)
        return;
    m_markers = markers;
    update();
}

void SKTRulerView::setMeasurementUnits(const QString &unitName)
{
    if (unitName == m_unitName)
        return;
    m_unitName = unitName;
    update();
}

void SKTRulerView::setStockPixelsPerInch(float pixelsPerInch)
{
    if (pixelsPerInch == m_stockPixelsPerInch)
        return;
    m_stockPixelsPerInch = pixelsPerInch;
    update();
}

namespace {
// The unit is looked up on every call, so a changed edition setting counts from the next paint. A
// size of zero or less is refused: paintEvent's search for a step would not end with it.
std::optional<RulerUnit> usableUnit(const QString &chosen, float stockPixelsPerInch)
{
    const auto unit = RulerUnits::unit(chosen.isEmpty() ? EditionSettings::shared().measurementUnitName : chosen,
                                       stockPixelsPerInch);
    if (unit && unit->pointsPerUnit > 0)
        return unit;
    return std::nullopt;
}
} // namespace

double SKTRulerView::pointsPerUnit() const
{
    const auto unit = usableUnit(m_unitName, m_stockPixelsPerInch);
    return unit ? unit->pointsPerUnit : 1.0;
}

QString SKTRulerView::unitName() const
{
    const auto unit = usableUnit(m_unitName, m_stockPixelsPerInch);
    return unit ? unit->unitName : QStringLiteral("Points");
}

double SKTRulerView::rulerPosition(double canvasPoint) const
{
    if (!m_view)
        return canvasPoint;
    // mapTo needs an ancestor of the canvas, here the ruler's parent. Taking off the ruler's own
    // offset gives local pixels: a canvas at 60, a ruler at 20 and zoom 2 put canvas point 10 at
    // 40 + 20 = 60.
    const QPoint origin = m_view->mapTo(parentWidget() ? parentWidget() : m_view->window(), QPoint(0, 0))
                        - (m_orientation == Qt::Horizontal ? QPoint(x(), 0) : QPoint(0, y()));
    const double start = m_orientation == Qt::Horizontal ? origin.x() : origin.y();
    return start + canvasPoint * m_view->zoomFactor();
}

void SKTRulerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    p.setPen(palette().color(QPalette::Mid));
    if (horizontal)
        p.drawLine(0, height() - 1, width(), height() - 1);
    else
        p.drawLine(width() - 1, 0, width() - 1, height());
    if (!m_view)
        return;

    // A labelled step of at least 50 pixels, in 1-2-5 steps of the unit.
    const double unitPixels = pointsPerUnit() * m_view->zoomFactor();
    double step = 1;
    // At 1 pixel per unit this tries 1, 2, 5, 10, 20 and stops at 50; a unit already 50 pixels
    // wide keeps step 1.
    for (double base = 1; step * unitPixels < 50; base *= 10) {
        for (double m : {1.0, 2.0, 5.0}) {
            step = base * m;
            if (step * unitPixels >= 50)
                break;
        }
    }
    const double pixelStep = step * unitPixels;
    const double minor = pixelStep / 10;
    const double zero = rulerPosition(0);
    QFont f = font();
    f.setPointSizeF(7);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    // Ticks are counted from canvas zero, not from the strip's edge, so labels stay on every tenth
    // tick when i is negative. Zero at pixel 30 with minor 5 starts at i = -6, pixel 0.
    const long first = long(std::floor(-zero / minor));
    const long last = long(std::ceil((length - zero) / minor));
    for (long i = first; i <= last; ++i) {
        const double pos = zero + i * minor;
        const int tick = i % 10 == 0 ? kThickness - 2 : (i % 5 == 0 ? kThickness / 2 : kThickness / 4);
        if (horizontal)
            p.drawLine(QPointF(pos, kThickness - tick), QPointF(pos, kThickness));
        else
            p.drawLine(QPointF(kThickness - tick, pos), QPointF(kThickness, pos));
        if (i % 10 == 0) {
            const QString label = QString::number(double(i / 10) * step);
            if (horizontal) {
                p.drawText(QPointF(pos + 2, 9), label);
            } else {
                p.save();
                p.translate(9, pos + 2);
                p.rotate(90);
                p.drawText(QPointF(0, 0), label);
                p.restore();
            }
        }
    }

    // The echo markers of a dragged rectangle.
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 1));
    for (double m : std::as_const(m_markers)) {
        // The half pixel centres the one-pixel line on a pixel column or row.
        const double pos = std::round(rulerPosition(m)) + 0.5;
        if (horizontal)
            p.drawLine(QPointF(pos, 0), QPointF(pos, kThickness));
        else
            p.drawLine(QPointF(0, pos), QPointF(kThickness, pos));
    }
}
