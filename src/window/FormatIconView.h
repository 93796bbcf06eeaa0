#pragma once
// One formatting section or one row of the layers list. Layer rows
// (supportsHightlightFlag) highlight on a press and add their graphic to the
// canvas selection; formatting sections leave clicks to their controls.
#include "window/SideBarIconView.h"

class FormatIconView : public SideBarIconView
{
    Q_OBJECT
public:
    using SideBarIconView::SideBarIconView;

    bool supportsHightlightFlag = false;
    bool isUsed = false;
    QStringList supportedAppArray;
    int objectIndex = 0;
    int iconViewHeight = 0;

Q_SIGNALS:
    // A layer row was pressed: its graphic joins the selection.
    void manuallySelectObject(int objectIndex);

protected:
    int labelHeight() const override { return 30; }
    bool takesMouseForChildren() const override { return supportsHightlightFlag; }
    bool drawsHighlight() const override { return highlightFlag() && supportsHightlightFlag; }
    void mousePressEvent(QMouseEvent *event) override;
};
