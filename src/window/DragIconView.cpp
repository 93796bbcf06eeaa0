#include "window/DragIconView.h"

#include "platform/NotificationCenter.h"

#include <QMouseEvent>

void DragIconView::mousePressEvent(QMouseEvent *event)
{
    // Every other entry of this window's palette goes dark first.
    NotificationCenter::defaultCenter().post(QStringLiteral("clearDragAndDropIcons"), this);
    setHighlightFlag(true);
    event->accept();
}
