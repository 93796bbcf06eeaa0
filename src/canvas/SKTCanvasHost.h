#pragma once
// What the canvas asks of the document window that holds it. The window
// controller implements it; every call has a harmless default so a canvas
// can live without a window (tests record the calls).

class SKTCanvasHost
{
public:
    virtual ~SKTCanvasHost() = default;

    // After every selection change made by the canvas.
    virtual void graphicTouched() {}
    virtual void updateLineSpacing() {}
    // After stacking-order changes and deletions.
    virtual void refreshLayerListing() {}
    // The window's zoom factor (1.0 = 100 %).
    virtual void setZoomFactor(double factor) {}
    // A click beside the canvas.
    virtual void stopEditingInGraphicView() {}
    virtual void deSelectAllObjects() {}
    // After the members of a section were fitted to its cells: each takes
    // its own horizontal alignment in its cell.
    virtual void refocusResponsiveAlignment(class SKTGraphic &section) {}
};
