/*
 * Handles drags and drops that reach the page listing's scroll area by handing them to the
 * PageListingDrops helpers, with the delegate set beforehand through setDelegate.
 */
#include "window/listing/PageListingScrollview.h"

#include <QDragEnterEvent>
#include <QMimeData>

PageListingScrollview::PageListingScrollview(QWidget *parent) : QScrollArea(parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void PageListingScrollview::dragEnterEvent(QDragEnterEvent *event)
{
    PageListingDrops::dragEnterOrMove(event);
}

void PageListingScrollview::dragMoveEvent(QDragMoveEvent *event)
{
    PageListingDrops::dragEnterOrMove(event);
}

void PageListingScrollview::dropEvent(QDropEvent *event)
{
    // Reported as a copy, so the drag's source has no move to complete.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    PageListingDrops::conclude(this, event->mimeData(), event->position().toPoint(), m_delegate);
}
