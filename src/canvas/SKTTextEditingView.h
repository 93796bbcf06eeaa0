#pragma once
// The in-place editor of a text box: a plain-text editor laid over the box's
// content rectangle on the canvas. Every keystroke changes the graphic's
// text at once; the box painted by the graphic shows through.

#include "model/SKTGraphic.h"

#include <QPointer>
#include <QTextEdit>
#include <memory>

class SKTGraphic;
class SKTTableCellEditingView;
class SKTText;

class SKTTextEditingView : public QTextEdit, private SKTGraphicObserver
{
    Q_OBJECT
public:
    // A new editor over `text` as a child of `canvas`, or null when the text
    // box refuses in-place editing (nothing is attached to it then).
    // `superviewBounds` are the canvas's bounds: the editor may grow down to
    // their bottom, never wider than the content rectangle.
    static SKTTextEditingView *newEditingViewWithSuperviewBounds(const std::shared_ptr<SKTText> &text,
                                                                 const QRectF &superviewBounds, QWidget *canvas);
    ~SKTTextEditingView() override;

    std::shared_ptr<SKTText> graphic() const { return m_text.lock(); }
    // Detaches the editor from the text; further typing changes nothing.
    void finalizeEditingView();
    // Lays the editor over its box on a canvas drawn at `factor`: place,
    // width and type size follow the zoom (the text itself is unchanged).
    void setZoomFactor(double factor);
    double zoomFactor() const { return m_zoom; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    SKTTextEditingView(const std::shared_ptr<SKTText> &text, const QRectF &frame, double maxHeight, QWidget *canvas);
    void textDidChange();
    void fitHeight();
    void placeAtZoom();
    // The page lays the text out at the box's exact width; the widget can
    // only be whole pixels wide.
    void takeExactTextWidth();
    // The box grows as it is typed into, and its padding with it: the
    // editor keeps to the rectangle the page lays the text out in.
    void graphicDidChange(SKTGraphic &graphic, const QString &key, const QVariant &oldValue) override;
    void followFrame();
    // A box aligned to its middle or bottom draws its words lower than the
    // top of its layout rectangle; the editor's words start there too.
    void followAlignedTop();

    std::weak_ptr<SKTText> m_text;
    bool m_attached = false;
    double m_minWidth = 0;
    double m_maxHeight = 0;
    double m_canvasBottom = 0;
    bool m_following = false;
    QRectF m_frame;         // in canvas points
    double m_zoom = 1.0;
    QPointF m_inset;        // of the words inside the widget, under a pixel
    int m_alignedTop = 0;   // pixels above the words for the box's vertical alignment
};

// The canvas side of in-place editing: one editor at a time.
class SKTInPlaceEditing
{
public:
    explicit SKTInPlaceEditing(QWidget *canvas) : m_canvas(canvas) {}
    ~SKTInPlaceEditing() { stopEditing(); }

    // Stops any editing, then asks the graphic for an editor (a text box's
    // or a table cell's); true when one opened (it has the keyboard focus).
    // `canvasBounds` are the canvas's in canvas points (a zoomed canvas's
    // widget is larger or smaller); the widget's own rectangle when empty.
    // The editor is laid over the box as the canvas draws it at `zoom`.
    bool startEditingGraphic(const std::shared_ptr<SKTGraphic> &graphic, const QRectF &canvasBounds = QRectF(),
                             double zoom = 1.0);
    // Removes the editor and hands it back to its graphic.
    void stopEditing();

    // The text box editor, or null (also while a cell is edited).
    SKTTextEditingView *editingView() const;
    SKTTableCellEditingView *cellEditingView() const;
    // Whichever editor is open.
    QTextEdit *editorWidget() const { return m_view; }
    std::shared_ptr<SKTGraphic> editingGraphic() const { return m_graphic.lock(); }

private:
    QWidget *m_canvas;
    QPointer<QTextEdit> m_view;
    std::weak_ptr<SKTGraphic> m_graphic;
};
