#pragma once
// A transparent container whose y axis grows downward, so lists built in code
// fill from the top. It remembers where a context menu was last asked for.
#include <QPointF>
#include <QRectF>
#include <QWidget>

class FlippedNSView : public QWidget
{
    Q_OBJECT
public:
    explicit FlippedNSView(QWidget *parent = nullptr);

    bool isFlipped() const { return true; }
    // The point of the last context-menu request, in this view's coordinates.
    QPointF lastTouchPoint() const { return m_lastTouchPoint; }
    void setLastTouchPoint(const QPointF &p) { m_lastTouchPoint = p; }
    // A red rounded frame (radius 10, 10 wide) inside `rect`, drawn only when
    // `rect` is at least as tall as the view.
    void drawBorder(QPainter *painter, const QRectF &rect) const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPointF m_lastTouchPoint;
};

// Shows or hides a window: isWindowShown answers whether it is visible;
// showOrHideWindow hides a visible window and shows (and raises) a hidden one.
bool isWindowShown(const QWidget *window);
void showOrHideWindow(QWidget *window);
