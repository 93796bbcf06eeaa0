/*
 * Moves a frameless window by its own background. A press stores the pointer's place inside the
 * window, and every move with the left button held shifts the window until that place lies under
 * the pointer again.
 */
#include "canvas/CustomWindow.h"

#include "edition/DataCentre.h"

#include <QMouseEvent>
#include <QScreen>

CustomWindow::CustomWindow(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowOpacity(0.99);
    setAttribute(Qt::WA_TranslucentBackground, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DataCentre::colorWithHexString(QStringLiteral("F5F5F5")));
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CustomWindow::mousePressEvent(QMouseEvent *event)
{
    m_initialLocation = event->position();
    QWidget::mousePressEvent(event);
}

QPoint CustomWindow::draggedOrigin(const QPointF &windowLocation, const QRect &available) const
{
    const QRect frame = geometry();
    // Grabbed at (10, 5) with the frame at (100, 100), a pointer now at (14, 5) gives (104, 100).
    // The grabbed place is then under the pointer again, so the stored press point stays unchanged
    // through the drag.
    QPointF origin(frame.x() + (windowLocation.x() - m_initialLocation.x()),
                   frame.y() + (windowLocation.y() - m_initialLocation.y()));
    // The top edge stays below the top of the available area; y grows downward here.
    if (!available.isEmpty() && origin.y() < available.top())
        origin.setY(available.top());
    return origin.toPoint();
}

void CustomWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QScreen *screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    move(draggedOrigin(event->position(), available));
}
