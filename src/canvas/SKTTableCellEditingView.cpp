#include "canvas/SKTTableCellEditingView.h"

#include "model/SKTTable.h"
#include "model/myTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

SKTTableCellEditingView *SKTTableCellEditingView::newEditingViewWithSuperviewBounds(
    const std::shared_ptr<SKTTable> &table, const QRectF &superviewBounds, QWidget *canvas)
{
    if (!table)
        return nullptr;
    // Asked before the table attaches anything: the cell under the touch point.
    const myTextViewPtr cell = table->grabCurrentTableCellHelper();
    // A cell read from an older page may keep its text only in its inner view.
    if (cell && !cell->textStorage())
        cell->setText(cell->text());
    const std::optional<SKTTableCellEditor> editor = table->newEditingViewWithSuperviewBounds(superviewBounds);
    if (!editor || !cell || !editor->textStorage)
        return nullptr;
    auto *view = new SKTTableCellEditingView(table, cell, editor->textStorage, canvas);
    view->m_canvasFrame = editor->frame;
    view->m_maxHeight = std::max(0.0, editor->maxSize.height());
    const int width = int(std::floor(std::max(0.0, editor->frame.width())));
    view->setMinimumSize(width, 0);
    view->setMaximumSize(width, int(view->m_maxHeight));
    view->setGeometry(int(std::floor(editor->frame.x())), int(std::floor(editor->frame.y())), width,
                      int(std::clamp(editor->frame.height(), 0.0, view->m_maxHeight)));
    view->m_font = editor->font;
    view->setFont(editor->font);
    view->setTextColor(editor->textColor);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, editor->textColor);
    view->setPalette(pal);
    view->selectAll();
    view->followAlignedTop();
    view->fitHeight();
    return view;
}

SKTTableCellEditingView::SKTTableCellEditingView(const std::shared_ptr<SKTTable> &table,
                                                 const std::shared_ptr<myTextView> &cell,
                                                 const std::shared_ptr<QTextDocument> &storage, QWidget *canvas)
    : QTextEdit(canvas), m_table(table), m_cell(cell), m_storage(storage), m_originalText(cell->text())
{
    setFrameStyle(QFrame::NoFrame);
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The cell's own text storage: no copy to write back.
    setDocument(storage.get());
    storage->setDocumentMargin(0);
    // A fixed line height grows with the type at a zoom, as on the canvas.
    if (const QTextBlockFormat block = storage->begin().blockFormat();
        block.lineHeightType() == QTextBlockFormat::FixedHeight)
        m_lineHeight = block.lineHeight();
    // Lines break where the cell breaks them when drawn: between words, and
    // inside a word wider than the cell.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setUndoRedoEnabled(true);
    m_attached = true;
    connect(this, &QTextEdit::textChanged, this, &SKTTableCellEditingView::textDidChange);
}

SKTTableCellEditingView::~SKTTableCellEditingView()
{
    finalizeEditingView();
}

void SKTTableCellEditingView::finalizeEditingView()
{
    if (!m_attached)
        return;
    m_attached = false;
    // The cell keeps its type at the canvas size, whatever the zoom.
    if (m_zoom != 1.0) {
        setFont(m_font);
        setStorageStyle(m_font, m_lineHeight);
    }
    // The cell's storage is not ours: let go of it before it is used alone.
    QTextDocument *own = new QTextDocument(this);
    setDocument(own);
    if (auto table = m_table.lock())
        table->finalizeEditingView();
}

void SKTTableCellEditingView::setStorageStyle(const QFont &font, double lineHeight)
{
    // The table set one font and line height over the whole cell;
    // restyling is no edit of the user's.
    QTextCursor all(m_storage.get());
    all.select(QTextCursor::Document);
    QTextCharFormat chars;
    chars.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    const bool undo = m_storage->isUndoRedoEnabled();
    m_storage->setUndoRedoEnabled(false);
    all.mergeCharFormat(chars);
    if (lineHeight > 0) {
        QTextBlockFormat block;
        block.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
        all.mergeBlockFormat(block);
    }
    m_storage->setUndoRedoEnabled(undo);
    QTextCursor typing = textCursor();
    QTextCharFormat typed = typing.charFormat();
    typed.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    typing.setCharFormat(typed);
    setTextCursor(typing);
}

void SKTTableCellEditingView::setZoomFactor(double factor)
{
    if (!(factor > 0) || !m_attached)
        return;
    if (factor != m_zoom) {
        QFont font = m_font;
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
        else if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * factor);
        setFont(font);
        setStorageStyle(font, m_lineHeight * factor);
        m_zoom = factor;
    }
    const int width = int(std::floor(m_canvasFrame.width() * factor));
    const double most = m_maxHeight * factor;
    setMinimumSize(width, 0);
    setMaximumSize(width, int(most));
    setGeometry(int(std::floor(m_canvasFrame.x() * factor)), int(std::floor(m_canvasFrame.y() * factor)), width,
                int(std::clamp(m_canvasFrame.height() * factor, 0.0, most)));
    followAlignedTop();
    fitHeight();
}

void SKTTableCellEditingView::textDidChange()
{
    followAlignedTop();
    fitHeight();
}

void SKTTableCellEditingView::followAlignedTop()
{
    const auto table = m_table.lock();
    if (!table || !m_attached)
        return;
    const int top = int(std::lround(std::max(0.0, table->cellTextOffset(*m_cell)) * m_zoom));
    if (top == m_alignedTop)
        return;
    m_alignedTop = top;
    setViewportMargins(0, top, 0, 0);
}

void SKTTableCellEditingView::keyPressEvent(QKeyEvent *event)
{
    // Escape goes on to the canvas, which ends the editing.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void SKTTableCellEditingView::fitHeight()
{
    if (!m_attached)
        return;
    // The editor grows downward only.
    const double wanted = document()->documentLayout()->documentSize().height() + m_alignedTop;
    const int h = int(std::ceil(std::clamp(std::max(wanted, double(height())), 0.0, m_maxHeight * m_zoom)));
    if (h != height())
        resize(width(), h);
}
