#pragma once
// What the canvas does to its page, without a widget: the bindings to a
// document, a selection and a grid; observation of the graphics (telling
// the view which canvas rectangles to repaint); hit tests and queries; the
// selection commands, nudge, delete, grouping, locking, stacking order,
// alignment, and undo and redo that select what they brought back.
#include "model/SKTGraphic.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class ObjectInserter;
class PageContext;
class SKTCanvasHost;
struct SKTCanvasTargets;
class myTextView;
class SKTDocument;
class SKTGrid;
class SKTSelection;
class SKTTable;

class SKTCanvasEditor : public QObject, private SKTGraphicObserver
{
    Q_OBJECT
public:
    explicit SKTCanvasEditor(QObject *parent = nullptr);
    ~SKTCanvasEditor() override;

    // --- Bindings ---
    // The page whose graphics the canvas shows; null unbinds. The document
    // must outlive the binding.
    void setDocument(SKTDocument *document);
    SKTDocument *document() const { return m_document; }
    void setSelection(SKTSelection *selection);
    SKTSelection *selection() const { return m_selection; }
    void setGrid(SKTGrid *grid);
    SKTGrid *grid() const { return m_grid; }
    void setHost(SKTCanvasHost *host) { m_host = host; }
    SKTCanvasHost *host() const { return m_host; }
    // The page questions of this canvas's page (selection hooks, last touch
    // point, section queries); made current while its window is active.
    PageContext *pageContext() const { return m_context.get(); }

    // Empty when nothing is bound.
    const SKTGraphicList &graphics() const;
    QList<int> selectionIndexes() const;
    // The only way the canvas changes the selection; tells the host.
    void changeSelectionIndexes(const QList<int> &indexes);
    // In graphics order, front-most first.
    SKTGraphicList selectedGraphics() const;
    int indexOfGraphic(const SKTGraphic *graphic) const;

    // The zoom of the canvas that shows the page (set by that canvas): hit
    // areas and repainted rectangles follow its handles' size.
    float zoomFactor() const { return m_zoom; }
    void setZoomFactor(double factor);

    QPointF lastTouchPoint() const { return m_lastTouchPoint; }
    void setLastTouchPoint(const QPointF &point) { m_lastTouchPoint = point; }
    QPointF pasteCascadeDelta() const { return m_pasteCascadeDelta; }
    void addToPasteCascadeDelta(const QPointF &delta) { m_pasteCascadeDelta += delta; }

    // --- Hit testing ---
    struct Hit
    {
        SKTGraphicPtr graphic;
        int index = -1;
        bool selected = false;
        int handle = 0;
    };
    // Front to back; handles of selected graphics first, then contents.
    Hit graphicUnderPoint(const QPointF &point) const;
    // Clicks and the marquee act on it: selectable, no radio or checkbox
    // field, not in the template-viewer editions.
    static bool isPickable(const SKTGraphic &graphic);
    QList<int> indexesOfGraphicsIntersectingRect(const QRectF &rect) const;
    // The selected graphics followed by the unselected members of their groups.
    SKTGraphicList graphicsToMove() const;

    // --- Queries ---
    template <class T> SKTGraphicList graphicsWithClass() const
    {
        SKTGraphicList out;
        for (const SKTGraphicPtr &g : graphics())
            if (dynamic_cast<const T *>(g.get()))
                out.append(g);
        return out;
    }
    SKTGraphicList textAreas() const;
    SKTGraphicList images() const;
    SKTGraphicList slideshows() const;
    SKTGraphicList galleries() const;
    SKTGraphicList tables() const;
    bool isThereGraphicAtRect_includingSection(const QRectF &rect) const;
    bool isThereGraphicAtRect(const QRectF &rect) const;
    bool isThereGraphicAtPoint(const QPointF &point) const;
    SKTGraphicPtr grabOverlappingGraphic(const QPointF &point) const;
    // Sections collide only with sections, other graphics only with others.
    bool isThereGraphicAtNewLocation(const SKTGraphic &graphic, const QRectF &rect) const;
    void manuallySelectGraphic(const SKTGraphicPtr &graphic);
    void manuallyRemoveGraphic(const SKTGraphicPtr &graphic);
    void manuallySelectObject(int objectIndex);
    // This canvas's own page's next group number.
    int findNextGroupNumber() const;

    // --- Grouping, locking and stacking order ---
    static bool isGroupableKind(const SKTGraphic &graphic);
    static bool isScrollLockableKind(const SKTGraphic &graphic);
    SKTGraphicList findMatchingGroupObjects(const SKTGraphic &graphic) const;
    void groupObjects();
    void unGroupObjects();
    void lockObjects();
    void unLockObjects();
    void scrollLockObjects();
    void unScrollLockObjects();
    void bringForward();
    void sendBackward();
    void bringToFront();
    void sendToBack();
    SKTGraphicList selectableGraphics() const;
    void removeManualLayerIndex();

    // --- Alignment, distribution and sizing ---
    // The first selected graphic under the last click, else the first selected one.
    SKTGraphicPtr lastSelectedGraphic() const;
    void alignLeftEdges();
    void alignRightEdges();
    void alignTopEdges();
    void alignBottomEdges();
    void alignHorizontalCenters();
    void alignVerticalCenters();
    void alignHorizontalSpacing();
    void alignVerticalSpacing();
    void alignWithGrid();
    void makeSameWidth();
    void makeSameHeight();
    void makeSameSize();
    void makeNaturalSize();
    void centerGroup();
    void centerWithinGroup();
    void centerOnCanvas();

    // --- Keyboard commands ---
    // Nudge the selection and its groups; one "Nudge" step. False when
    // nothing is selected.
    bool moveSelectedGraphicsByX(double dx, double dy);
    // Removes the selection (with form partners and section members found
    // by the hooks); one "Delete" step.
    void deleteSelection();

    // Runs an insertion and selects what it added, so the inspector edits
    // the new object rather than the one selected before. Sections made
    // only to hold a dropped object are left out; nothing added, nothing
    // selectable added: the selection stays.
    // The insertion, the section fit of what it added and, with
    // `placeClear`, the move of what took the menu origin to where it
    // covers nothing, are one undo step, named "Add <what>" when
    // `what` is given and something was added.
    void selectingInsertedGraphics(const QString &what, const std::function<void()> &insertion,
                                   bool placeClear = false);
    // The step's name for adding `what` ("Text Box" gives "Add Text Box"),
    // without the ellipsis of a command that asks first.
    static QString addActionName(const QString &what);

    // --- Select all, deselection, undo ---
    SKTGraphicList grabSelectableArray(const SKTGraphicList &graphics) const;
    void selectAll();
    void deselectAll();
    void deselectAllSelectedTableCells();
    void deselectAllSelectedTableCellsExcept(const SKTTable *table);
    // Undo / redo the page's last step and select what it brought back.
    void undo();
    void redo();

    // --- Remembered targets, popover values and style sources ---
    SKTCanvasTargets &targets() const { return *m_targets; }
    // The cell of `table` under the last click, or none.
    std::shared_ptr<myTextView> cellUnderLastTouch(const SKTTable &table) const;

    // --- Copy and paste style, screen width, colour (SKTCanvasEditor_style.cpp) ---
    void grabCopyStyle();
    void applyPasteStyle();
    void matchScreenWidth();
    void unMatchScreenWidth();
    // The colour panel's colour: fills every selected graphic; one undo step.
    void changeColor(const QColor &color);

    // --- Links, tooltips, layer indexes (SKTCanvasEditor_links.cpp) ---
    struct LinkFields
    {
        QString link;
        QString linkOption; // "_self", "_blank" or "_parent"
        QString linkType;   // "text" or "shape"
        QString onClickShowString;
        QString onClickHideString;
    };
    // Trimmed, blanks as "%20", cut at the first line break.
    static QString cleanedLink(const QString &text);
    static QString firstLine(const QString &text);
    // Leading white space, an optional sign and the leading digits; 0 without digits.
    static int leadingInteger(const QString &text);
    // Writes the link into each selected text, image, table cell under the
    // last click (and its image) and the remembered slideshow's current slide.
    void saveLink(const LinkFields &fields);
    void saveTooltip(const QString &text);
    void saveLayerIndex(const QString &text);
    // Act on the remembered image / slideshow, nothing when it left the page.
    void setClickToEnlarge();
    // Click to enlarge on every selected image, with the backdrop `style`
    // (0 light, 1 dark, 2 clear); other graphics are left alone.
    void setClickToEnlargeStyle(int style);
    void disableClickToEnlarge();
    void automateSlideShow();

    // --- Clipboard (SKTCanvasEditor_clipboard.cpp) ---
    // The page's object inserter (not owned): pastes and duplicates rebuild
    // tables and place pictures through it.
    void setInserter(ObjectInserter *inserter) { m_inserter = inserter; }
    ObjectInserter *inserter() const { return m_inserter; }
    // Puts the selection on the clipboard (its dictionaries, a PDF, TIFF and
    // PNG) and keeps its tables for pasting. False, changing nothing, when
    // nothing is selected or a slideshow is (after an alert).
    bool copy();
    // Copy, then `remove` (the canvas's delete when none given) as one
    // "Cut" step; nothing is removed when Copy refused.
    bool cut(const std::function<void()> &remove = {});
    // Pastes the copied sections and tables while the clipboard still holds
    // their Copy, then our graphics (cascading repeated pastes), one image
    // file, or a picture from another program.
    void paste();
    // A selected table is duplicated on the spot; anything else is copied
    // and pasted.
    void duplicate();
    qint64 pasteboardChangeCount() const { return m_pasteboardChangeCount; }
    qint64 pasteCascadeNumber() const { return m_pasteCascadeNumber; }

    // An undo step of its own for a command, named when it registered
    // anything.
    class UndoStep
    {
    public:
        UndoStep(SKTCanvasEditor &editor, const QString &englishName);
        ~UndoStep();
        UndoStep(const UndoStep &) = delete;
        UndoStep &operator=(const UndoStep &) = delete;

    private:
        SKTDocument *m_document;
        QString m_name;
    };

    // Filled by the form and section subsystems: before a delete, add form
    // option partners / section members (or clear the selection to cancel).
    std::function<void(SKTCanvasEditor &)> fetchAllPartnerViews;
    std::function<void(SKTCanvasEditor &)> checkForSelectedSections;

Q_SIGNALS:
    // A canvas rectangle to repaint / the whole canvas.
    void needsDisplayInRect(const QRectF &rect);
    void needsDisplay();
    // Graphics that left the page (the view ends editing them).
    void graphicsRemoved(const SKTGraphicList &graphics);
    // A nudge happened (the view hides the handles for a moment).
    void nudged();

private:
    void graphicDidChange(SKTGraphic &graphic, const QString &key, const QVariant &oldValue) override;
    void onGraphicsInserted(const QList<int> &indexes);
    void onGraphicsRemoved(const QList<int> &indexes);
    void onSelectionChanged(const QList<int> &oldIndexes, const QList<int> &newIndexes);
    void startObserving(const SKTGraphicList &graphics);
    void stopObserving(const SKTGraphicList &graphics);
    void performUndoStep(bool undoing);
    void setBoundsIfDifferent(const SKTGraphicPtr &graphic, const QRectF &bounds);
    // Gives each selected graphic but the reference the bounds `placed`
    // answers for it, in one undo step.
    void applyEdgeCommand(const QString &name, const std::function<QRectF(QRectF, const QRectF &)> &placed,
                          bool referenceIsFirst);
    void distribute(bool horizontal);
    void setOnTargets(const std::function<void(const SKTGraphicPtr &)> &set);
    void moveSelectionTo(int insertAt, const QString &actionName);
    void reAlignFormOptions();

    // Cleared when the bound object goes away.
    SKTDocument *m_document = nullptr;
    SKTSelection *m_selection = nullptr;
    SKTGrid *m_grid = nullptr;
    SKTCanvasHost *m_host = nullptr;
    bool m_layerRefreshPending = false;
    std::unique_ptr<PageContext> m_context;
    std::unique_ptr<SKTCanvasTargets> m_targets;
    // The graphics as last observed, so removed ones can still be reached.
    SKTGraphicList m_observed;
    std::unordered_map<const SKTGraphic *, QRectF> m_drawingBounds;
    std::optional<QList<int>> m_undoSelectionIndexes;
    QPointF m_lastTouchPoint;
    float m_zoom = SKTGraphic::kUnzoomed;
    QPointF m_pasteCascadeDelta{10, 10};
    qint64 m_pasteboardChangeCount = -1;
    qint64 m_pasteCascadeNumber = 0;
    ObjectInserter *m_inserter = nullptr;
    QList<QMetaObject::Connection> m_documentConnections;
    QMetaObject::Connection m_selectionConnection;
    QMetaObject::Connection m_gridConnection;
    QMetaObject::Connection m_selectionGone;
    QMetaObject::Connection m_gridGone;
};
