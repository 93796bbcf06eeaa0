/*
 * Lays a transparent text editor over a text box on the canvas and carries each edit back to the
 * box, while SKTInPlaceEditing keeps at most one such editor, or a table cell's, open. Frame and
 * height limit are held in canvas points and scaled by m_zoom whenever the widget is placed.
 * Typing runs through textDidChange into the box; changes of the box come back through
 * graphicDidChange and followFrame to placeAtZoom. Finalizing breaks both directions, and must
 * happen before the box is used without its editor.
 */
#include "canvas/SKTTextEditingView.h"

#include "canvas/SKTTableCellEditingView.h"
#include "model/SKTTable.h"

#include "model/SKTText.h"
#include "model/SKTTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPalette>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextFrame>
#include <cmath>

SKTTextEditingView *SKTTextEditingView::newEditingViewWithSuperviewBounds(const std::shared_ptr<SKTText> &text,
                                                                         const QRectF &superviewBounds,
                                                                         QWidget *canvas)
{
    if (!text || !text->allowsInPlaceEditing())
        return nullptr;
    return new SKTTextEditingView(text, text->editingFrame(), text->maximumEditingHeight(superviewBounds), canvas);
}

// m_canvasBottom holds the lowest point the editor may reach, so the height limit can be worked
// out again when the box moves: a limit of 500 at y 100 gives 600, and at y 150 leaves 450.
SKTTextEditingView::SKTTextEditingView(const std::shared_ptr<SKTText> &text, const QRectF &frame, double maxHeight,
                                       QWidget *canvas)
    : QTextEdit(canvas), m_text(text), m_minWidth(std::max(0.0, frame.width())), m_maxHeight(maxHeight),
      m_canvasBottom(maxHeight + text->bounds().y())
{
    setFrameStyle(QFrame::NoFrame);
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // No background: the box the graphic paints shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    document()->setDocumentMargin(0);

    // The editor's own document carries the box's text in its style.
    SKTTextLayout::fillDocument(*document(), *text);
    document()->setUndoRedoEnabled(true);
    // Without this the first undo could take away the text the box came with.
    document()->clearUndoRedoStacks();

    const int width = int(std::floor(m_minWidth));
    setMinimumSize(width, 0);
    setMaximumSize(width, int(std::max(0.0, m_maxHeight)));
    setGeometry(int(std::floor(frame.x())), int(std::floor(frame.y())), width,
                int(std::clamp(frame.height(), 0.0, std::max(0.0, m_maxHeight))));
    selectAll();

    text->attachEditingView();
    text->addObserver(this);
    m_attached = true;
    // Connected after the document is filled, so loading the text is not written back to the box
    // as an edit.
    connect(this, &QTextEdit::textChanged, this, &SKTTextEditingView::textDidChange);
    followAlignedTop();
    fitHeight();
    m_frame = frame;
}

SKTTextEditingView::~SKTTextEditingView()
{
    finalizeEditingView();
}

void SKTTextEditingView::setZoomFactor(double factor)
{
    // Written this way round, the test turns away NaN as well as zero and negative factors.
    if (!(factor > 0))
        return;
    auto text = m_text.lock();
    if (factor != m_zoom && text) {
        // The type and the line height grow with the canvas; the words stay.
        QTextDocument *doc = document();
        const bool undo = doc->isUndoRedoEnabled();
        QFont font = SKTTextLayout::fontForText(*text);
        // The canvas scales the type, not a rounded size: a whole pixel
        // size makes each word wider or narrower than the drawn one, and
        // moves centred and right-aligned words. A size in points is kept
        // fractional.
        const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
        // A 12 pixel font at zoom 1.5 on 96 dpi becomes 12 * 1.5 * 72 / 96 = 13.5 points. The
        // floor of 0.5 keeps the size positive, as Qt requires.
        font.setPointSizeF(std::max(0.5, font.pixelSize() * factor * 72.0 / dpi));
        doc->setDefaultFont(font);
        QTextCursor all(doc);
        all.select(QTextCursor::Document);
        // Merging a format that holds just the font properties leaves other character attributes
        // as they are.
        QTextCharFormat chars;
        chars.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        all.mergeCharFormat(chars);
        const double lineHeight = SKTTextLayout::lineHeightForText(*text);
        if (lineHeight > 0) {
            QTextBlockFormat block;
            block.setLineHeight(lineHeight * factor, QTextBlockFormat::FixedHeight);
            all.mergeBlockFormat(block);
        }
        // The insertion point has a format of its own; without this, the next typed letters could
        // come in at the previous zoom's size.
        QTextCursor typing = textCursor();
        typing.setCharFormat(all.charFormat());
        setTextCursor(typing);
        // Restyling is no edit of the user's.
        doc->clearUndoRedoStacks();
        // Clearing the stacks also drops earlier typing, so undo reaches back no further than the
        // last change of zoom.
        doc->setUndoRedoEnabled(undo);
    }
    m_zoom = factor;
    placeAtZoom();
}

// Turns the canvas frame into widget geometry. A left edge of 10.5 at zoom 1.5 is 15.75: the
// widget stands at 15 and the root frame's margin takes the other 0.75. The order at the end
// matters: the width settles the line breaks, and the height depends on those and on the aligned
// top.
void SKTTextEditingView::placeAtZoom()
{
    const double factor = m_zoom;
    // The widget stands on whole pixels; the words start where the canvas
    // draws them, the fraction of a pixel further in.
    const QPointF at(m_frame.x() * factor, m_frame.y() * factor);
    const QPoint corner(int(std::floor(at.x())), int(std::floor(at.y())));
    const QPointF inset = at - QPointF(corner);
    if (inset != m_inset) {
        m_inset = inset;
        QTextFrameFormat root = document()->rootFrame()->frameFormat();
        root.setLeftMargin(inset.x());
        root.setTopMargin(inset.y());
        document()->rootFrame()->setFrameFormat(root);
    }
    const int width = int(std::ceil(m_minWidth * factor + inset.x()));
    setMinimumSize(width, 0);
    setMaximumSize(width, int(std::max(0.0, m_maxHeight * factor)));
    // Starting again from the frame's height lets the editor get smaller here, which fitHeight
    // alone does not do below its height limit.
    setGeometry(corner.x(), corner.y(), width,
                int(std::clamp(m_frame.height() * factor, 0.0, std::max(0.0, m_maxHeight * factor))));
    takeExactTextWidth();
    followAlignedTop();
    fitHeight();
}

void SKTTextEditingView::followAlignedTop()
{
    auto text = m_text.lock();
    if (!text)
        return;
    // Whole pixels: the fraction of the box's place is in the inset.
    const int top = int(std::lround(text->alignedTextOffset() * m_zoom));
    if (top == m_alignedTop)
        return;
    m_alignedTop = top;
    setViewportMargins(0, top, 0, 0);
}

void SKTTextEditingView::finalizeEditingView()
{
    if (!m_attached)
        return;
    // Cleared first, so a second call does nothing; the destructor makes one after stopEditing has
    // already finalized. The observer goes before the box is told, so changes the box then reports
    // no longer reach this editor.
    m_attached = false;
    if (auto text = m_text.lock()) {
        text->removeObserver(this);
        text->finalizeEditingView();
    }
}

void SKTTextEditingView::graphicDidChange(SKTGraphic &, const QString &key, const QVariant &)
{
    // Changes under other keys do not move the editor.
    static const QStringList placing = {QStringLiteral("bounds"), QStringLiteral("textString"),
                                        QStringLiteral("borderWidth"), QStringLiteral("borderStyle")};
    if (placing.contains(key))
        followFrame();
}

void SKTTextEditingView::followFrame()
{
    auto text = m_text.lock();
    if (!text || !m_attached || m_following)
        return;
    // Reading the frame may bring the box's own rectangles up to date.
    m_following = true;
    const QRectF frame = text->editingFrame();
    const double maxHeight = std::max(0.0, m_canvasBottom - text->bounds().y());
    m_following = false;
    // Most edits leave the frame alone, and this spares them a new placement.
    if (frame == m_frame && maxHeight == m_maxHeight)
        return;
    m_frame = frame;
    m_minWidth = std::max(0.0, frame.width());
    m_maxHeight = maxHeight;
    placeAtZoom();
}

void SKTTextEditingView::resizeEvent(QResizeEvent *event)
{
    // The base class fits the text to the viewport's whole pixels, so the exact width has to be
    // set again afterwards.
    QTextEdit::resizeEvent(event);
    takeExactTextWidth();
}

// Wraps lines at the fractional width rather than the widget's: a box 100.4 wide at zoom 1.5 with
// no inset wraps at 150.6 in a widget of 151. The tolerance avoids a new layout when the width is
// already right.
void SKTTextEditingView::takeExactTextWidth()
{
    const double exact = m_minWidth * m_zoom + m_inset.x();
    if (exact > 0 && std::abs(document()->textWidth() - exact) > 1e-9)
        document()->setTextWidth(exact);
}

void SKTTextEditingView::keyPressEvent(QKeyEvent *event)
{
    // A new line keeps the box's type: the stock editor drops the block and
    // character formats on a Return in an empty line and inserts nothing.
    if (!isReadOnly()
        && (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator))) {
        QTextCursor cursor = textCursor();
        const QTextBlockFormat block = cursor.blockFormat();
        const QTextCharFormat chars = cursor.charFormat();
        // Both keys start a new block here, and a selection is replaced by it. The cursor is a
        // copy, so it has to be set back on the editor.
        cursor.insertBlock(block, chars);
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void SKTTextEditingView::textDidChange()
{
    fitHeight();
    if (!m_attached)
        return;
    auto text = m_text.lock();
    if (!text)
        return;
    // The box gets the new words before its text offset is read, and the height is fitted once
    // more because it includes that offset.
    text->setTextString(toPlainText());
    text->textStorageDidProcessEditing();
    followAlignedTop();
    fitHeight();
}

void SKTTextEditingView::fitHeight()
{
    // The editor grows downward only.
    const double wanted = document()->documentLayout()->documentSize().height() + m_alignedTop;
    const double most = std::max(0.0, m_maxHeight * m_zoom);
    // Taking the present height as the least stops the editor shrinking as words are deleted: at
    // 40 pixels, content of 55.2 makes it 56, and content of 20 then leaves it at 56. The height
    // limit still wins over both.
    const int h = int(std::ceil(std::clamp(std::max(wanted, double(height())), 0.0, most)));
    if (h != height())
        resize(width(), h);
}

bool SKTInPlaceEditing::startEditingGraphic(const std::shared_ptr<SKTGraphic> &graphic, const QRectF &canvasBounds,
                                             double zoom)
{
    // An open editor is ended even when the new one cannot start and false is returned. A null
    // graphic fails both casts and ends that way too.
    stopEditing();
    if (!m_canvas)
        return false;
    // The editors take their room in canvas points and scale it by the zoom.
    const QRectF bounds = canvasBounds.isEmpty() ? QRectF(m_canvas->rect()) : canvasBounds;
    QTextEdit *view = nullptr;
    if (auto text = std::dynamic_pointer_cast<SKTText>(graphic)) {
        auto *editor = SKTTextEditingView::newEditingViewWithSuperviewBounds(text, bounds, m_canvas);
        // Called at any zoom, 1 included, because this also gives the editor its exact place.
        if (editor)
            editor->setZoomFactor(zoom);
        view = editor;
    } else if (auto table = std::dynamic_pointer_cast<SKTTable>(graphic)) {
        auto *editor = SKTTableCellEditingView::newEditingViewWithSuperviewBounds(table, bounds, m_canvas);
        if (editor)
            editor->setZoomFactor(zoom);
        view = editor;
    }
    if (!view)
        return false;
    m_view = view;
    m_graphic = graphic;
    view->show();
    view->setFocus(Qt::OtherFocusReason);
    return true;
}

void SKTInPlaceEditing::stopEditing()
{
    if (m_view) {
        QTextEdit *view = m_view;
        // Cleared before the hide and the focus change, so a call back into stopEditing from
        // either finds no editor to end.
        m_view = nullptr;
        view->hide();
        if (m_canvas)
            m_canvas->setFocus(Qt::OtherFocusReason);
        if (auto *text = qobject_cast<SKTTextEditingView *>(view))
            text->finalizeEditingView();
        else if (auto *cell = qobject_cast<SKTTableCellEditingView *>(view))
            cell->finalizeEditingView();
        // The box or cell is released at once, but the widget goes later, since this call may come
        // from one of its own event handlers.
        view->deleteLater();
    }
    m_graphic.reset();
}

SKTTextEditingView *SKTInPlaceEditing::editingView() const
{
    // Null when no editor is open or when the open one edits a table cell.
    return qobject_cast<SKTTextEditingView *>(m_view.data());
}

SKTTableCellEditingView *SKTInPlaceEditing::cellEditingView() const
{
    return qobject_cast<SKTTableCellEditingView *>(m_view.data());
}
