/*
 * Posts the clearing notification before highlighting the pressed row, so that clearing cannot
 * undo the new highlight, then emits its objectIndex.
 */
#include "window/FormatIconView.h"

#include "platform/NotificationCenter.h"

#include <QMouseEvent>

void FormatIconView::mousePressEvent(QMouseEvent *event)
{
    if (!supportsHightlightFlag) {
        SideBarIconView::mousePressEvent(event);
        return;
    }
    NotificationCenter::defaultCenter().post(QStringLiteral("clearLayerListingIcons"), this);
    setHighlightFlag(true);
    event->accept();
    Q_EMIT manuallySelectObject(objectIndex);
}
