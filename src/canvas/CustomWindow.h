#pragma once
// A borderless, slightly translucent window that the user moves by dragging
// its background; it never goes above the top of the available screen area.
#include <QPointF>
#include <QWidget>

class CustomWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CustomWindow(QWidget *parent = nullptr);

    QPointF initialLocation() const { return m_initialLocation; }
    void setInitialLocation(const QPointF &p) { m_initialLocation = p; }
    // The top-left the window takes when dragged to `windowLocation` (a point
    // in window coordinates) within the available area `available`.
    QPoint draggedOrigin(const QPointF &windowLocation, const QRect &available) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPointF m_initialLocation;
};
