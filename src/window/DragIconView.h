#pragma once
// One entry of the object palette. A press highlights it alone among the
// palette entries of its window.
#include "window/SideBarIconView.h"

class DragIconView : public SideBarIconView
{
    Q_OBJECT
public:
    using SideBarIconView::SideBarIconView;

    bool createOwnImageFlag = false;
    bool shapeFlag = false;
    bool zoomBubbleImageFlag = false;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
