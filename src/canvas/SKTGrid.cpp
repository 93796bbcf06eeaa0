/*
 * Keeps a square grid's spacing, colour and two switches, snaps points and rectangles to it and
 * strokes its lines. The spacing and switches are read from the user's defaults at construction;
 * their setters write the value back first, then return early if it is unchanged. A real change
 * emits anyChanged, the cue to repaint. Snapping and drawing divide by the spacing, so their
 * public entry points first check that it is positive.
 */
#include "canvas/SKTGrid.h"

#include "edition/EditionSettings.h"
#include "platform/UserDefaults.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace {
const QString kGridSpacingKey = QStringLiteral("gridSpacing");
const QString kDrawGridKey = QStringLiteral("drawGridFlag");
const QString kSnapGridKey = QStringLiteral("snapGridFlag");
} // namespace

SKTGrid::SKTGrid(QObject *parent) : QObject(parent), m_color(Qt::lightGray)
{
    UserDefaults &defaults = UserDefaults::standard();
    const double stored = float(defaults.doubleForKey(kGridSpacingKey));
    m_spacing = stored > 0 ? stored : kDefaultSpacing;
    m_alwaysShown = defaults.boolForKey(kDrawGridKey);
    m_constraining = defaults.boolForKey(kSnapGridKey);
    const EditionSettings &e = EditionSettings::shared();
    // The edition's values win over the stored ones, so they are applied last. They change only
    // the members, not the defaults.
    if (e.forcedGridFlag) {
        m_alwaysShown = true;
        m_constraining = true;
        m_spacing = e.forcedGridSpacing;
    }
}

SKTGrid::~SKTGrid()
{
    // The timer is created without a parent, so the grid has to delete it itself.
    delete m_hidingTimer;
}

void SKTGrid::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT anyChanged();
}

void SKTGrid::setSpacing(double spacing)
{
    UserDefaults::standard().setDouble(float(spacing), kGridSpacingKey);
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    // The timer starts before the signal below, so isShowing() is already true when listeners
    // repaint.
    if (m_spacing > 0 && !m_alwaysShown) {
        if (!m_hidingTimer) {
            m_hidingTimer = new QTimer;
            m_hidingTimer->setSingleShot(true);
            connect(m_hidingTimer, &QTimer::timeout, this, &SKTGrid::stopShowingGridForTimer);
        }
        // Restarting moves the fire date to one second from now.
        m_hidingTimer->start(kTemporaryShowMs);
    }
    Q_EMIT anyChanged();
}

bool SKTGrid::isShowingTemporarily() const
{
    return m_hidingTimer && m_hidingTimer->isActive();
}

void SKTGrid::stopShowingGridForTimer()
{
    delete m_hidingTimer;
    m_hidingTimer = nullptr;
    Q_EMIT anyChanged();
}

void SKTGrid::setAlwaysShown(bool shown)
{
    UserDefaults::standard().setBool(shown, kDrawGridKey);
    if (shown == m_alwaysShown)
        return;
    m_alwaysShown = shown;
    // A timer left running would keep the grid visible after the switch is turned on and quickly
    // off again.
    if (m_hidingTimer) {
        delete m_hidingTimer;
        m_hidingTimer = nullptr;
    }
    Q_EMIT anyChanged();
}

void SKTGrid::setConstraining(bool constraining)
{
    UserDefaults::standard().setBool(constraining, kSnapGridKey);
    if (constraining == m_constraining)
        return;
    m_constraining = constraining;
    Q_EMIT anyChanged();
}

double SKTGrid::snapped(double v) const
{
    // With a spacing of 9, 13 gives 9, 13.5 gives 18 and -4.5 gives 0. Callers must rule out a
    // zero spacing.
    return std::floor(v / m_spacing + 0.5) * m_spacing;
}

QPointF SKTGrid::constrainedPoint(const QPointF &point) const
{
    if (!isUsable() || !m_constraining)
        return point;
    return QPointF(snapped(point.x()), snapped(point.y()));
}

QRectF SKTGrid::alignedRect(const QRectF &rect) const
{
    if (!isUsable())
        return rect;
    // The corners snap separately, so the size can change: with a spacing of 9, a span from 10 to
    // 20 becomes 9 to 18.
    const QPointF topLeft(snapped(rect.left()), snapped(rect.top()));
    const QPointF bottomRight(snapped(rect.right()), snapped(rect.bottom()));
    return QRectF(topLeft, bottomRight);
}

void SKTGrid::drawRect(const QRectF &rect, QPainter *painter) const
{
    if (!painter || !isShowing())
        return;
    QPainterPath lines;
    // Only multiples of the spacing inside the rectangle get a line: from 10 to 30 with a spacing
    // of 9, the indices run from 2 to 3, giving lines at 18 and 27.
    const long firstX = long(std::ceil(rect.left() / m_spacing));
    const long lastX = long(std::floor(rect.right() / m_spacing));
    for (long i = firstX; i <= lastX; ++i) {
        lines.moveTo(i * m_spacing, rect.top());
        lines.lineTo(i * m_spacing, rect.bottom());
    }
    const long firstY = long(std::ceil(rect.top() / m_spacing));
    const long lastY = long(std::floor(rect.bottom() / m_spacing));
    for (long j = firstY; j <= lastY; ++j) {
        lines.moveTo(rect.left(), j * m_spacing);
        lines.lineTo(rect.right(), j * m_spacing);
    }
    QPen pen(m_color);
    // A zero width makes the pen cosmetic, so lines stay one pixel wide at every zoom.
    pen.setWidth(0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->strokePath(lines, pen);
    painter->restore();
}

bool SKTGrid::setValue(const QString &key, const QVariant &value)
{
    if (key == QLatin1String("spacing") && value.canConvert<double>()) {
        setSpacing(value.toDouble());
        return true;
    }
    if (key == QLatin1String("color") && value.canConvert<QColor>()) {
        setColor(value.value<QColor>());
        return true;
    }
    return false;
}
