/*
 * Lets QSplitter paint first, then strokes the frame half a pixel inside the exposed rectangle.
 */
#include "widgets/CustomSplitView.h"

#include <QPaintEvent>
#include <QPainter>

void CustomSplitView::paintEvent(QPaintEvent *event)
{
    QSplitter::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1.0));
    p.drawRect(QRectF(event->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
