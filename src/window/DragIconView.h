#pragma once
// One entry of the object palette. A press highlights it alone among the
// palette entries of its window; dragging it hands its drag name to the
// canvas under the palette's private type, and nothing else.
#include "window/SideBarIconView.h"

#include <QImage>
#include <functional>

class QDrag;

class DragIconView : public SideBarIconView
{
    Q_OBJECT
public:
    using SideBarIconView::SideBarIconView;

    bool createOwnImageFlag = false;
    bool shapeFlag = false;
    bool zoomBubbleImageFlag = false;

    // A 100 x 100 icon of the shape named imageName: filled white, outlined
    // black (shapeFlag) or red, and for zoom bubbles the sample picture
    // inside. Transparent for a shape name no outline has.
    QImage createShapeImage() const;

    // Runs a started drag; the default executes it with the platform. Tests
    // replace it to take the drag's data; an empty function restores the default.
    using DragRunner = std::function<Qt::DropAction(QDrag *)>;
    static void setDragRunner(DragRunner runner);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_pressPosition;
    bool m_pressed = false;
};
