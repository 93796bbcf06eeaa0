#pragma once
// The page canvas: paints the page background, the grid and the graphics
// with their own drawing code under the zoom transform, and turns mouse and
// key events into changes of the page through its SKTCanvasEditor. Mouse
// tracking is a small state machine (press, move past the threshold,
// release) in place of a modal loop.
#include "canvas/SKTTextEditingView.h"
#include "model/SKTGraphic.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;
class QScrollArea;
class QTimer;
class SKTCanvasEditor;
class SharpPictureCopies;
class SKTTable;
class SKTText;

class SKTGraphicView : public QWidget
{
    Q_OBJECT
public:
    explicit SKTGraphicView(SKTCanvasEditor *editor, QWidget *parent = nullptr);
    ~SKTGraphicView() override;

    SKTCanvasEditor *editor() const { return m_editor; }

    // --- Page appearance ---
    QColor pageColor() const { return m_pageColor; }
    void setPageColor(const QColor &color);
    QString pageColorHexString() const { return m_pageColorHexString; }
    void setPageColorHexString(const QString &hex);
    // The page's background picture, tiled under the graphics; none when null.
    QImage backgroundPattern() const { return m_backgroundPattern; }
    void setBackgroundPattern(const QImage &image) { m_backgroundPattern = image; update(); }
    bool clearBackground() const { return m_clearBackground; }
    void setClearBackground(bool clear);
    bool pauseDrawGraphicFlag() const { return m_pauseDrawGraphicFlag; }
    void setPauseDrawGraphicFlag(bool pause);
    QPainterPath ovalPath() const { return m_ovalPath; }
    void setOvalPath(const QPainterPath &path);
    bool ovalPathFlag() const { return m_ovalPathFlag; }
    void setOvalPathFlag(bool flag);
    // Round print stock: corners rounded with this radius, 0 for none.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    // --- Size and zoom ---
    QSizeF canvasSize() const { return m_canvasSize; }
    void setCanvasSize(const QSizeF &size);
    double zoomFactor() const { return m_factor; }
    void setZoomFactor(double factor);
    QPointF canvasPointFromWidget(const QPointF &widgetPoint) const { return widgetPoint / m_factor; }
    QRect widgetRectFromCanvas(const QRectF &canvasRect) const;
    // Pictures drawn larger than they are held are drawn from copies at the
    // zoom's size, read on the pool: how many are being read.
    int sharperCopiesBeingRead() const;

    // --- Tracking state ---
    QRectF marqueeSelectionBounds() const { return m_marqueeSelectionBounds; }
    bool isHidingHandles() const { return m_isHidingHandles; }
    // Hides the handles until 0.5 s after the last call.
    void hideHandlesMomentarily();
    bool isTracking() const { return m_tracking != Tracking::None; }

    // --- In-place editing ---
    bool startEditingGraphic(const SKTGraphicPtr &graphic);
    void stopEditing();
    SKTGraphicPtr editingGraphic() const { return m_editing.editingGraphic(); }
    SKTTextEditingView *editingView() const { return m_editing.editingView(); }
    SKTTableCellEditingView *cellEditingView() const { return m_editing.cellEditingView(); }

    // A single click in an edition with selectable cells: marks or unmarks
    // the cell under the last touch point of the selected table or section,
    // which then shows that cell's look.
    void markSelectedTableCell();

    // The context menu shown on a right click (not owned).
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }

    // The tile of the transparency pattern (20 by 20 points).
    static QImage clearGridTile();

    static constexpr double kDragThreshold = 2.0;
    static constexpr int kHandleHidingMs = 500;

Q_SIGNALS:
    // The rectangle being dragged or resized, in canvas points, for the
    // rulers; a null rectangle when the drag ends.
    void echoRectChanged(const QRectF &rect);
    // The words of the box or cell being edited changed (each keystroke);
    // nothing is recorded for undo until the editing ends.
    void editedTextChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum class Tracking { None, Move, Resize, Marquee, Swallow };

    // Opaque painting while nothing behind the canvas shows through.
    void updateOpaquePainting();
    void needsDisplayInRect(const QRectF &canvasRect);
    void invalidateHandlesOfGraphics(const SKTGraphicList &graphics);
    void selectAndTrack(const QPointF &point, bool shift);
    void clickSideEffects(const SKTGraphicPtr &graphic);
    void toggleCellMark(SKTTable &table, bool onlyOne);
    void beginMove(const QPointF &point);
    void beginResize(const SKTGraphicPtr &graphic, int handle);
    void beginMarquee(const QPointF &point);
    void track(const QPointF &point);
    void endTracking(const QPointF &point);
    void autoscroll(const QPointF &widgetPoint);
    void openDragUndoGroup();
    void closeDragUndoGroup(const QString &name);
    QColor effectivePageColor() const;
    // While typing into a plain box of a fixed page: the box grows downward
    // (to the canvas's foot at most) until every letter typed shows, and
    // pushes what it would cover down by as much. Each change of the words
    // grows it anew from where the page stood when the typing began.
    void growBoxToShowTyping();
    void growBoxToShowTyping(SKTText &box);
    // Puts what the typing grew or pushed back where it stood; false when
    // nothing was.
    bool putBackWhatTypingMoved();

    SKTCanvasEditor *m_editor;
    SKTInPlaceEditing m_editing{this};
    // The edited text box's text when its editor opened.
    QString m_textBeforeEditing;
    bool m_growingBoxForTyping = false;
    // What the typing grew or pushed, with its bounds when the typing began.
    std::vector<std::pair<std::weak_ptr<SKTGraphic>, QRectF>> m_boundsBeforeTyping;
    QMenu *m_contextMenu = nullptr;

    QColor m_pageColor = Qt::white;
    QString m_pageColorHexString;
    QImage m_backgroundPattern;
    bool m_clearBackground = false;
    bool m_pauseDrawGraphicFlag = false;
    QPainterPath m_ovalPath;
    bool m_ovalPathFlag = false;
    double m_cornerRadius = 0;

    QSizeF m_canvasSize;
    double m_factor = 1.0;
    std::unique_ptr<SharpPictureCopies> m_sharpCopies;

    // Tracking
    Tracking m_tracking = Tracking::None;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    QPointF m_offset;
    QRectF m_unionBounds;
    bool m_moveStarted = false;
    bool m_moved = false;
    SKTGraphicPtr m_resizeGraphic;
    int m_handle = 0;
    QList<int> m_marqueeStartSelection;
    QRectF m_marqueeSelectionBounds;
    bool m_dragUndoOpen = false;

    bool m_isHidingHandles = false;
    QTimer *m_handleShowingTimer = nullptr;
};
