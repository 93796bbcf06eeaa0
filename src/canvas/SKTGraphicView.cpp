#include "canvas/SKTGraphicView.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTCanvasHost.h"
#include "canvas/SKTCanvasTargets.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTTableCellEditingView.h"
#include "canvas/SharpPictureCopies.h"
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "platform/UndoManager.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QTimer>
#include <cmath>

namespace {
constexpr double kClearTileSide = 20.0;
// Side of the overflow mark of a text box, in screen pixels.
constexpr double kOverflowMarkPixels = 12.0;
// How long one paint may wait for the photos of a page just opened.
constexpr int kPaintWaitsForPicturesMs = 150;
const QString kClearColor = QStringLiteral("CLEAR0");

// Puts `text` into a cell and registers the way back to `other`.
void setCellText(UndoManager *undo, const std::weak_ptr<SKTTable> &table, const myTextViewPtr &cell,
                 const QString &text, const QString &other)
{
    cell->setText(text);
    if (auto t = table.lock())
        t->refreshLayout();
    undo->registerUndo([undo, table, cell, text, other] { setCellText(undo, table, cell, other, text); },
                       cell.get());
}

// Puts `text` into a text box and registers the way back to `other`.
void setBoxText(UndoManager *undo, const std::weak_ptr<SKTText> &box, const QString &text, const QString &other)
{
    const std::shared_ptr<SKTText> t = box.lock();
    if (!t)
        return;
    t->updateTextString(text);
    t->textStorageDidProcessEditing();
    undo->registerUndo([undo, box, text, other] { setBoxText(undo, box, other, text); }, t.get());
}
} // namespace

SKTGraphicView::SKTGraphicView(SKTCanvasEditor *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("graphicView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The edition's start canvas until the window sizes it to its page.
    setCanvasSize(QSizeF(std::max(1, EditionSettings::shared().defaultCanvasWidth),
                         std::max(1, EditionSettings::shared().defaultCanvasHeight)));
    QPainterPath oval;
    oval.addEllipse(QRectF(QPointF(0, 0), m_canvasSize));
    m_ovalPath = oval;
    m_sharpCopies = std::make_unique<SharpPictureCopies>([this] { update(); });
    connect(editor, &SKTCanvasEditor::needsDisplayInRect, this, &SKTGraphicView::needsDisplayInRect);
    connect(editor, &SKTCanvasEditor::needsDisplay, this, qOverload<>(&QWidget::update));
    connect(editor, &SKTCanvasEditor::nudged, this, &SKTGraphicView::hideHandlesMomentarily);
    connect(editor, &SKTCanvasEditor::graphicsRemoved, this, [this](const SKTGraphicList &removed) {
        // The graphic being edited may not outlive its place on the page.
        if (SKTGraphicPtr editing = editingGraphic(); editing && removed.contains(editing))
            stopEditing();
        if (m_resizeGraphic && removed.contains(m_resizeGraphic))
            m_tracking = Tracking::None;
    });
}

SKTGraphicView::~SKTGraphicView()
{
    if (m_dragUndoOpen)
        closeDragUndoGroup(QString());
    m_editing.stopEditing();
}

// --- Appearance ---

void SKTGraphicView::setPageColor(const QColor &color)
{
    m_pageColor = color;
    update();
}

void SKTGraphicView::setPageColorHexString(const QString &hex)
{
    m_pageColorHexString = hex;
    update();
}

void SKTGraphicView::updateOpaquePainting()
{
    setAttribute(Qt::WA_OpaquePaintEvent, !m_clearBackground && !m_ovalPathFlag && m_cornerRadius <= 0);
}

void SKTGraphicView::setClearBackground(bool clear)
{
    m_clearBackground = clear;
    updateOpaquePainting();
    update();
}

void SKTGraphicView::setPauseDrawGraphicFlag(bool pause)
{
    m_pauseDrawGraphicFlag = pause;
    update();
}

void SKTGraphicView::setOvalPath(const QPainterPath &path)
{
    m_ovalPath = path;
    update();
}

void SKTGraphicView::setOvalPathFlag(bool flag)
{
    m_ovalPathFlag = flag;
    // Outside the oval the canvas paints nothing.
    updateOpaquePainting();
    update();
}

void SKTGraphicView::setCornerRadius(double radius)
{
    m_cornerRadius = std::max(0.0, radius);
    // Outside the rounded corners the canvas paints nothing.
    updateOpaquePainting();
    update();
}

void SKTGraphicView::setCanvasSize(const QSizeF &size)
{
    m_canvasSize = size;
    setFixedSize(int(std::ceil(size.width() * m_factor)), int(std::ceil(size.height() * m_factor)));
    update();
}

void SKTGraphicView::setZoomFactor(double factor)
{
    if (!(factor > 0))
        return;
    m_factor = factor;
    m_editor->setZoomFactor(factor);
    setCanvasSize(m_canvasSize);
    if (SKTTextEditingView *v = editingView())
        v->setZoomFactor(m_factor);
    else if (SKTTableCellEditingView *cell = cellEditingView())
        cell->setZoomFactor(m_factor);
}

int SKTGraphicView::sharperCopiesBeingRead() const
{
    return m_sharpCopies->reading();
}

QRect SKTGraphicView::widgetRectFromCanvas(const QRectF &r) const
{
    const QRectF scaled(r.x() * m_factor, r.y() * m_factor, r.width() * m_factor, r.height() * m_factor);
    // One pixel more on each side for antialiased edges.
    return scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
}

QImage SKTGraphicView::clearGridTile()
{
    static const QImage tile = [] {
        // Light and white squares, two per side: the usual sign of transparency.
        QImage img{int(kClearTileSide), int(kClearTileSide), QImage::Format_RGB32};
        img.fill(Qt::white);
        QPainter p(&img);
        const QColor light(0xCC, 0xCC, 0xCC);
        const double half = kClearTileSide / 2;
        p.fillRect(QRectF(0, 0, half, half), light);
        p.fillRect(QRectF(half, half, half, half), light);
        return img;
    }();
    return tile;
}

QColor SKTGraphicView::effectivePageColor() const
{
    return m_pageColor;
}

// --- Drawing ---

void SKTGraphicView::needsDisplayInRect(const QRectF &canvasRect)
{
    if (!canvasRect.isEmpty())
        update(widgetRectFromCanvas(canvasRect));
}

void SKTGraphicView::invalidateHandlesOfGraphics(const SKTGraphicList &graphics)
{
    for (const SKTGraphicPtr &g : graphics)
        needsDisplayInRect(g->drawingBounds(float(m_factor)));
}

void SKTGraphicView::paintEvent(QPaintEvent *event)
{
    const EditionSettings &settings = EditionSettings::shared();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect dirty = event->rect();
    const QRegion dirtyRegion = event->region();
    painter.scale(m_factor, m_factor);
    const QRectF r(dirty.x() / m_factor, dirty.y() / m_factor, dirty.width() / m_factor, dirty.height() / m_factor);
    const bool windowAnchoredPattern =
        EditionFamily::is(EditionFamily::Family::WindowAnchoredPattern, settings.edition());
    // Round and oval stock: the whole canvas, graphics too, is cut to its
    // outline, as the page's pictures and prints are.
    if (m_cornerRadius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), m_canvasSize), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(rounded);
    } else if (m_ovalPathFlag && !windowAnchoredPattern) {
        painter.setClipPath(m_ovalPath);
    }

    // Page background.
    QBrush fill(m_pageColor);
    if (m_pageColorHexString == kClearColor) {
        if (settings.allowTransparentPageColor)
            fill = m_clearBackground ? QBrush(Qt::transparent) : QBrush(clearGridTile());
        else
            fill = QBrush(Qt::white);
    } else if (!m_backgroundPattern.isNull()) {
        fill = QBrush(m_backgroundPattern);
    }
    painter.save();
    if (windowAnchoredPattern) {
        const QPoint inWindow = mapTo(window(), QPoint(0, 0));
        painter.setBrushOrigin(QPointF(float(inWindow.x()), float(inWindow.y() + height())) / m_factor);
    } else {
        // Patterns start at the foot of the page's own canvas (the
        // edition's start canvas before a page is shown).
        const SKTDocument *page = m_editor->document();
        painter.setBrushOrigin(0, page ? page->pageDefaultCanvasHeight() : settings.defaultCanvasHeight);
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_ovalPathFlag && !windowAnchoredPattern) {
        painter.fillRect(r, Qt::transparent);
        painter.fillPath(m_ovalPath, fill);
    } else {
        painter.fillRect(r, fill);
    }
    painter.restore();

    if (SKTGrid *grid = m_editor->grid())
        grid->drawRect(r, &painter);

    if (!m_pauseDrawGraphicFlag) {
        const SKTGraphicList &graphics = m_editor->graphics();
        const SKTSelection *selection = m_editor->selection();
        const SKTGraphicPtr editing = editingGraphic();
        // Pictures of a page just opened are read from their files when
        // first drawn: those this paint shows are read on the pool, in the
        // order they are drawn, while the rest is drawn.
        SKTImage::startReadingPictures(graphics, [&](const SKTGraphic &g) {
            const QRectF bounds = g.drawingBounds(float(m_factor));
            return bounds.intersects(r) && dirtyRegion.intersects(widgetRectFromCanvas(bounds));
        });
        // Pictures zoomed past their held size are drawn from copies read
        // at the zoom's size, for this paint only.
        // A paint waits a moment at most for the photos of a page just
        // opened: a page of hundreds would keep the window from drawing for
        // seconds; the rest come in as they are read.
        struct SharperForThisPaint
        {
            explicit SharperForThisPaint(SKTImage::SharperCopies *copies)
            {
                SKTImage::setSharperCopies(copies);
                SKTImage::setPictureWaitDeadline(QDeadlineTimer(kPaintWaitsForPicturesMs));
            }
            ~SharperForThisPaint()
            {
                SKTImage::setSharperCopies(nullptr);
                SKTImage::setPictureWaitDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
            }
        } sharper(m_sharpCopies.get());
        // Back to front: index 0 is drawn last, on top.
        for (qsizetype i = graphics.size() - 1; i >= 0; --i) {
            const SKTGraphicPtr &g = graphics.at(i);
            const QRectF bounds = g->drawingBounds(float(m_factor));
            // The dirty region of a drag is many small rectangles, not their union.
            if (!bounds.intersects(r) || !dirtyRegion.intersects(widgetRectFromCanvas(bounds)))
                continue;
            const bool beingEdited = g == editing;
            const bool handles = !m_isHidingHandles && !beingEdited && selection && selection->contains(int(i));
            painter.save();
            painter.setClipRect(bounds, Qt::IntersectClip);
            g->drawContentsInView(&painter, beingEdited);
            // Text that does not fit its box is marked here only, never printed.
            if (!beingEdited) {
                if (const auto *text = dynamic_cast<const SKTText *>(g.get()); text && text->textOverflows())
                    SKTText::drawOverflowMark(&painter, g->bounds(), kOverflowMarkPixels / m_factor);
                // A cell of a table is marked as a text box is, in its corner.
                if (const auto *table = dynamic_cast<const SKTTable *>(g.get()))
                    for (const QRect &cell : table->cutCellRectsAsDrawn())
                        SKTText::drawOverflowMark(&painter, QRectF(cell), kOverflowMarkPixels / m_factor);
            }
            if (handles)
                g->drawHandlesInView(&painter, float(m_factor));
            painter.restore();
        }
    }

    if (!m_marqueeSelectionBounds.isNull()) {
        QPen pen(palette().color(QPalette::Highlight));
        pen.setCosmetic(true);
        pen.setWidth(1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawRect(m_marqueeSelectionBounds);
    }
}

// --- Handles ---

void SKTGraphicView::hideHandlesMomentarily()
{
    if (!m_handleShowingTimer) {
        m_handleShowingTimer = new QTimer(this);
        m_handleShowingTimer->setSingleShot(true);
        connect(m_handleShowingTimer, &QTimer::timeout, this, [this] {
            m_isHidingHandles = false;
            invalidateHandlesOfGraphics(m_editor->selectedGraphics());
        });
    }
    m_handleShowingTimer->start(kHandleHidingMs);
    m_isHidingHandles = true;
    invalidateHandlesOfGraphics(m_editor->selectedGraphics());
}

// --- In-place editing ---

bool SKTGraphicView::startEditingGraphic(const SKTGraphicPtr &graphic)
{
    // Placed and sized for the zoom before it is first drawn.
    if (!m_editing.startEditingGraphic(graphic, QRectF(QPointF(0, 0), m_canvasSize), m_factor))
        return false;
    m_boundsBeforeTyping.clear();
    // After the editor has handed the words to the page.
    connect(m_editing.editorWidget(), &QTextEdit::textChanged, this, &SKTGraphicView::editedTextChanged);
    if (auto text = std::dynamic_pointer_cast<SKTText>(graphic); text && editingView()) {
        m_textBeforeEditing = text->textString();
        // After the editor has put the words into the box.
        connect(editingView(), &QTextEdit::textChanged, this, qOverload<>(&SKTGraphicView::growBoxToShowTyping));
    }
    needsDisplayInRect(graphic->drawingBounds(float(m_factor)));
    return true;
}

void SKTGraphicView::stopEditing()
{
    const SKTGraphicPtr graphic = editingGraphic();
    std::shared_ptr<SKTTable> table;
    myTextViewPtr cell;
    QString before;
    std::shared_ptr<SKTText> box;
    if (SKTTableCellEditingView *view = cellEditingView()) {
        table = view->table();
        cell = view->cell();
        before = view->originalText();
    } else if (editingView()) {
        box = std::dynamic_pointer_cast<SKTText>(graphic);
        before = m_textBeforeEditing;
    }
    m_editing.stopEditing();
    // The new text of a cell or a box is one undo step, taken when editing ends.
    SKTDocument *doc = m_editor->document();
    UndoManager *undo = doc ? doc->undoManager() : nullptr;
    const auto typingStep = [undo](const std::function<void()> &registerWayBack) {
        undo->closeEventGroup();
        undo->beginUndoGrouping();
        registerWayBack();
        undo->setActionName(UndoManager::localizedString(QStringLiteral("Typing")));
        undo->endUndoGrouping();
    };
    if (undo && table && cell && cell->text() != before && m_editor->indexOfGraphic(table.get()) >= 0) {
        const QString after = cell->text();
        // The record keeps its text in two places; both hold the new one.
        cell->setText(after);
        const std::weak_ptr<SKTTable> weak = table;
        typingStep([&] {
            undo->registerUndo([undo, weak, cell, before, after] { setCellText(undo, weak, cell, before, after); },
                               cell.get());
        });
        table->refreshLayout();
    } else if (undo && box && m_editor->indexOfGraphic(box.get()) >= 0
               && (box->textString() != before || !m_boundsBeforeTyping.empty())) {
        const QString after = box->textString();
        const std::weak_ptr<SKTText> weak = box;
        typingStep([&] {
            if (after != before)
                undo->registerUndo([undo, weak, before, after] { setBoxText(undo, weak, before, after); }, box.get());
            // The growth while typing went unrecorded: it joins the words'
            // step now, from where each object stood to where it stands.
            std::vector<std::pair<SKTGraphicPtr, QRectF>> now;
            for (const auto &[weakGraphic, was] : m_boundsBeforeTyping)
                if (SKTGraphicPtr g = weakGraphic.lock())
                    now.emplace_back(g, g->bounds());
            undo->disableUndoRegistration();
            putBackWhatTypingMoved();
            undo->enableUndoRegistration();
            for (const auto &[g, bounds] : now)
                g->setBounds(bounds);
        });
    } else if (!m_boundsBeforeTyping.empty() && undo) {
        // The box left the page while it was typed into: what it pushed
        // goes back, as nothing records the push.
        undo->disableUndoRegistration();
        putBackWhatTypingMoved();
        undo->enableUndoRegistration();
    }
    m_boundsBeforeTyping.clear();
    if (graphic)
        needsDisplayInRect(graphic->drawingBounds(float(m_factor)));
}

void SKTGraphicView::growBoxToShowTyping()
{
    SKTTextEditingView *view = editingView();
    const std::shared_ptr<SKTText> box = view ? view->graphic() : nullptr;
    // Moving the box moves the editor's words by a part of a pixel, which
    // the editor reports as a change while its document is still being
    // changed: not typing, and no moment to move boxes again.
    if (!box || m_growingBoxForTyping)
        return;
    const QScopedValueRollback growing(m_growingBoxForTyping, true);
    SKTDocument *doc = m_editor->document();
    UndoManager *undo = doc ? doc->undoManager() : nullptr;
    // Recorded as one step with the words when the typing ends.
    if (undo)
        undo->disableUndoRegistration();
    const bool moved = putBackWhatTypingMoved();
    if (box->textString() != m_textBeforeEditing)
        growBoxToShowTyping(*box);
    if (undo)
        undo->enableUndoRegistration();
    if (moved || !m_boundsBeforeTyping.empty())
        update();
}

bool SKTGraphicView::putBackWhatTypingMoved()
{
    const bool any = !m_boundsBeforeTyping.empty();
    for (const auto &[weak, was] : m_boundsBeforeTyping)
        if (SKTGraphicPtr g = weak.lock(); g && g->bounds() != was)
            g->setBounds(was);
    m_boundsBeforeTyping.clear();
    return any;
}

void SKTGraphicView::growBoxToShowTyping(SKTText &box)
{
    // A responsive page's sections size their members; a shape keeps its
    // proportions.
    const QString shape = box.bubbleShape();
    const bool plainBox = shape.isEmpty() || shape == QLatin1String("(null)") || shape == QLatin1String("rectangle");
    if (EditionSettings::shared().responsiveMode || box.textType() != QLatin1String("Text") || !plainBox)
        return;
    // The search for the height tries many on a copy the page does not
    // observe; only the one it settles on is a change of the box, recorded
    // in the typing's step.
    const QRectF was = box.bounds();
    const auto trial = std::make_shared<SKTText>();
    trial->initWithProperties(box.properties());
    trial->setBounds(was);
    insertion::growToShowText(*trial, m_canvasSize.height() - was.y());
    if (trial->bounds().height() <= was.height())
        return;
    // What the box would come to cover moves down out of its way, as in a
    // flow, so that no text is hidden under it on the canvas, on paper and
    // in the printed text; the canvas's foot stops both.
    const insertion::GrowthPush push =
        insertion::pushedByGrowth(m_editor->graphics(), box, trial->bounds().height() - was.height(), m_canvasSize.height());
    if (push.growth <= 0)
        return;
    for (const SKTGraphicPtr &g : push.pushed) {
        m_boundsBeforeTyping.emplace_back(g, g->bounds());
        g->setBounds(g->bounds().translated(0, push.growth));
    }
    m_boundsBeforeTyping.emplace_back(box.shared_from_this(), was);
    box.setBounds(QRectF(was.topLeft(), QSizeF(was.width(), was.height() + push.growth)));
}

// --- Mouse ---

void SKTGraphicView::clickSideEffects(const SKTGraphicPtr &graphic)
{
    const QPointF touch = m_editor->lastTouchPoint();
    if (auto *slideshow = dynamic_cast<SKTSlideshow *>(graphic.get()))
        slideshow->activateSlideshowArrows(touch);
    else if (auto *table = dynamic_cast<SKTTable *>(graphic.get()))
        table->activateSectionSteppers(touch);
}

void SKTGraphicView::mousePressEvent(QMouseEvent *event)
{
    // A right press opens the context menu on the selection; passed on, the
    // scroll view would take it for a click beside the canvas and deselect.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || m_tracking != Tracking::None) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF point = canvasPointFromWidget(event->position());
    m_editor->setLastTouchPoint(point);
    stopEditing();
    const SKTCanvasEditor::Hit hit = m_editor->graphicUnderPoint(point);
    if (hit.graphic)
        clickSideEffects(hit.graphic);
    const auto table = std::dynamic_pointer_cast<SKTTable>(hit.graphic);
    if (EditionSettings::shared().selectableTableCells && table) {
        if (m_editor->targets().selectedTable.lock() != table)
            m_editor->deselectAllSelectedTableCells();
        m_editor->targets().selectedTable = table;
        if (ObjectInserter *inserter = m_editor->inserter())
            inserter->assignNewSelectedTable(table);
        // Before the selection changes: the first click selects the table,
        // the next one marks a cell.
        markSelectedTableCell();
    } else {
        m_editor->deselectAllSelectedTableCells();
    }
    selectAndTrack(point, event->modifiers().testFlag(Qt::ShiftModifier));
}

void SKTGraphicView::markSelectedTableCell()
{
    const SKTGraphicList selected = m_editor->selectedGraphics();
    const std::shared_ptr<SKTTable> remembered = m_editor->targets().selectedTable.lock();
    if (selected.size() == 1 && remembered && selected.first() == remembered && remembered->isSection()) {
        toggleCellMark(*remembered, true);
        return;
    }
    const auto sole = selected.size() == 1 ? std::dynamic_pointer_cast<SKTTable>(selected.first()) : nullptr;
    if (!sole || sole->isSection() || sole->gridType() == QLatin1String("dropdownmenu")) {
        m_editor->deselectAllSelectedTableCells();
        return;
    }
    m_editor->targets().selectedTable = sole;
    if (ObjectInserter *inserter = m_editor->inserter())
        inserter->assignNewSelectedTable(sole);
    m_editor->deselectAllSelectedTableCellsExcept(sole.get());
    toggleCellMark(*sole, false);
}

void SKTGraphicView::toggleCellMark(SKTTable &table, bool onlyOne)
{
    const myTextViewPtr cell = table.grabCurrentTableCellHelper();
    if (cell) {
        if (cell->selected()) {
            cell->setSelected(false);
        } else {
            cell->setSelected(true);
            SKTCanvasHost *host = m_editor->host();
            if (host)
                host->graphicTouched();
            // Showing a cell's look in the inspector is no edit of the page.
            SKTDocument *doc = m_editor->document();
            if (doc)
                doc->undoManager()->disableUndoRegistration();
            table.reflectSelectedCellProperties(*cell);
            if (doc)
                doc->undoManager()->enableUndoRegistration();
            if (host)
                host->graphicTouched();
            if (onlyOne)
                for (const myTextViewPtr &other : table.cellHelperArray())
                    if (other && other != cell)
                        other->setSelected(false);
        }
    }
    table.setBounds(table.bounds());
    // Equal bounds tell nobody: repaint the table here.
    needsDisplayInRect(table.drawingBounds(float(m_factor)));
}

void SKTGraphicView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click comes first and starts a move;
    // while nothing has moved yet, that move gives way to the double click.
    if (event->button() == Qt::LeftButton && m_tracking == Tracking::Move && !m_moveStarted) {
        m_tracking = Tracking::None;
        Q_EMIT echoRectChanged(QRectF());
        closeDragUndoGroup(QString());
    }
    if (event->button() != Qt::LeftButton || m_tracking != Tracking::None) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF point = canvasPointFromWidget(event->position());
    m_editor->setLastTouchPoint(point);
    stopEditing();
    const SKTCanvasEditor::Hit hit = m_editor->graphicUnderPoint(point);
    if (auto *slideshow = dynamic_cast<SKTSlideshow *>(hit.graphic.get()))
        slideshow->activateSlideshowArrows(point);
    if (hit.graphic) {
        // Graphics without an editor (pictures) ignore the double click.
        startEditingGraphic(hit.graphic);
        return;
    }
    selectAndTrack(point, event->modifiers().testFlag(Qt::ShiftModifier));
}

void SKTGraphicView::selectAndTrack(const QPointF &point, bool shift)
{
    const SKTCanvasEditor::Hit hit = m_editor->graphicUnderPoint(point);
    if (hit.graphic && SKTCanvasEditor::isPickable(*hit.graphic)) {
        if (hit.handle != 0) {
            beginResize(hit.graphic, hit.handle);
            return;
        }
        bool selected = hit.selected;
        if (shift) {
            QList<int> indexes = m_editor->selectionIndexes();
            if (selected)
                indexes.removeAll(hit.index);
            else
                indexes.append(hit.index);
            m_editor->changeSelectionIndexes(indexes);
            selected = !selected;
        } else if (!selected) {
            m_editor->changeSelectionIndexes({hit.index});
            selected = true;
        }
        if (selected) {
            beginMove(point);
        } else {
            // Shift just deselected it: the drag changes nothing.
            m_tracking = Tracking::Swallow;
        }
        return;
    }
    if (!shift)
        m_editor->changeSelectionIndexes({});
    beginMarquee(point);
}

void SKTGraphicView::openDragUndoGroup()
{
    SKTDocument *doc = m_editor->document();
    if (!doc || m_dragUndoOpen)
        return;
    // One drag, one step: the event-turn grouping would split it.
    doc->undoManager()->closeEventGroup();
    doc->undoManager()->beginUndoGrouping();
    m_dragUndoOpen = true;
}

void SKTGraphicView::closeDragUndoGroup(const QString &name)
{
    SKTDocument *doc = m_editor->document();
    if (!m_dragUndoOpen)
        return;
    m_dragUndoOpen = false;
    if (!doc)
        return;
    if (!name.isEmpty())
        doc->undoManager()->setActionName(UndoManager::localizedString(name));
    // An empty group leaves no step behind.
    doc->undoManager()->endUndoGrouping();
}

void SKTGraphicView::beginMove(const QPointF &point)
{
    m_tracking = Tracking::Move;
    m_pressPoint = point;
    m_lastPoint = point;
    m_unionBounds = SKTGraphic::boundsOfGraphics(m_editor->selectedGraphics());
    m_offset = point - m_unionBounds.topLeft();
    m_moveStarted = false;
    m_moved = false;
    openDragUndoGroup();
    Q_EMIT echoRectChanged(m_unionBounds);
}

void SKTGraphicView::beginResize(const SKTGraphicPtr &graphic, int handle)
{
    m_tracking = Tracking::Resize;
    m_resizeGraphic = graphic;
    m_handle = handle;
    openDragUndoGroup();
    Q_EMIT echoRectChanged(graphic->bounds());
}

void SKTGraphicView::beginMarquee(const QPointF &point)
{
    m_tracking = Tracking::Marquee;
    m_pressPoint = point;
    m_marqueeStartSelection = m_editor->selectionIndexes();
}

void SKTGraphicView::autoscroll(const QPointF &widgetPoint)
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureVisible(int(widgetPoint.x()), int(widgetPoint.y()), 1, 1);
            return;
        }
    }
}

void SKTGraphicView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tracking == Tracking::None) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    autoscroll(event->position());
    track(canvasPointFromWidget(event->position()));
}

void SKTGraphicView::track(const QPointF &location)
{
    SKTGrid *grid = m_editor->grid();
    switch (m_tracking) {
    case Tracking::None:
    case Tracking::Swallow:
        return;
    case Tracking::Move: {
        if (!m_moveStarted) {
            if (std::abs(location.x() - m_pressPoint.x()) < kDragThreshold
                && std::abs(location.y() - m_pressPoint.y()) < kDragThreshold)
                return;
            m_moveStarted = true;
            m_isHidingHandles = true;
            invalidateHandlesOfGraphics(m_editor->selectedGraphics());
        }
        // Snap the selection's union origin, wherever it was grabbed.
        const QPointF point = grid ? grid->constrainedPoint(location - m_offset) + m_offset : location;
        if (point == m_lastPoint)
            return;
        const QPointF delta = point - m_lastPoint;
        SKTGraphic::translateGraphics(m_editor->graphicsToMove(), delta.x(), delta.y());
        Q_EMIT echoRectChanged(QRectF(point - m_offset, m_unionBounds.size()));
        m_editor->addToPasteCascadeDelta(delta);
        m_lastPoint = point;
        m_moved = true;
        return;
    }
    case Tracking::Resize: {
        const QPointF point = grid ? grid->constrainedPoint(location) : location;
        m_handle = m_resizeGraphic->resizeByMovingHandle(m_handle, point);
        Q_EMIT echoRectChanged(m_resizeGraphic->bounds());
        return;
    }
    case Tracking::Marquee: {
        const QRectF rect = QRectF(m_pressPoint, location).normalized();
        if (rect == m_marqueeSelectionBounds)
            return;
        needsDisplayInRect(m_marqueeSelectionBounds.adjusted(-1, -1, 1, 1));
        needsDisplayInRect(rect.adjusted(-1, -1, 1, 1));
        m_marqueeSelectionBounds = rect;
        QList<int> indexes = m_marqueeStartSelection;
        for (int i : m_editor->indexesOfGraphicsIntersectingRect(rect)) {
            if (indexes.contains(i))
                indexes.removeAll(i);
            else
                indexes.append(i);
        }
        m_editor->changeSelectionIndexes(indexes);
        return;
    }
    }
}

void SKTGraphicView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_tracking == Tracking::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    endTracking(canvasPointFromWidget(event->position()));
}

void SKTGraphicView::endTracking(const QPointF &location)
{
    track(location);
    const Tracking ended = m_tracking;
    m_tracking = Tracking::None;
    switch (ended) {
    case Tracking::Move:
        m_editor->setLastTouchPoint(m_lastPoint);
        Q_EMIT echoRectChanged(QRectF());
        if (m_moveStarted) {
            m_isHidingHandles = false;
            invalidateHandlesOfGraphics(m_editor->selectedGraphics());
        }
        closeDragUndoGroup(m_moved ? QStringLiteral("Move") : QString());
        break;
    case Tracking::Resize:
        Q_EMIT echoRectChanged(QRectF());
        closeDragUndoGroup(QStringLiteral("Resize"));
        m_resizeGraphic.reset();
        break;
    case Tracking::Marquee:
        needsDisplayInRect(m_marqueeSelectionBounds.adjusted(-1, -1, 1, 1));
        m_marqueeSelectionBounds = QRectF();
        break;
    case Tracking::None:
    case Tracking::Swallow:
        break;
    }
}

void SKTGraphicView::contextMenuEvent(QContextMenuEvent *event)
{
    m_editor->setLastTouchPoint(canvasPointFromWidget(QPointF(event->pos())));
    if (m_contextMenu)
        m_contextMenu->popup(event->globalPos());
}

// --- Keyboard ---

void SKTGraphicView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        m_editor->moveSelectedGraphicsByX(-1, 0);
        return;
    case Qt::Key_Right:
        m_editor->moveSelectedGraphicsByX(1, 0);
        return;
    case Qt::Key_Up:
        m_editor->moveSelectedGraphicsByX(0, -1);
        return;
    case Qt::Key_Down:
        m_editor->moveSelectedGraphicsByX(0, 1);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        m_editor->deleteSelection();
        return;
    case Qt::Key_Escape:
        // The editors pass Escape on: it ends editing in place.
        if (editingGraphic()) {
            stopEditing();
            return;
        }
        event->ignore();
        return;
    default:
        // Zoom keys and the rest go on to the scroll view and the window.
        event->ignore();
    }
}
