#pragma once
// PageListingScrollview: the scroll view of the page listing (vertical
// scrolling only); drops on it outside the cells are taken as on the clip
// view.
#include "window/listing/PageListingClipView.h"

#include <QScrollArea>

class PageListingScrollview : public QScrollArea
{
    Q_OBJECT
public:
    explicit PageListingScrollview(QWidget *parent = nullptr);
    void setDelegate(const PageListingClipViewDelegate &delegate) { m_delegate = delegate; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    PageListingClipViewDelegate m_delegate;
};
