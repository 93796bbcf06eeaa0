// In-place editing of one table cell. The model hands the canvas the cell's
// own text storage and the editor's frame; the canvas makes the text widget.
#include "model/SKTTable.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Taller than any page: the editor grows downwards without limit.
constexpr qreal kUnboundedHeight = 10000000.0;
} // namespace

std::optional<SKTTableCellEditor> SKTTable::newEditingViewWithSuperviewBounds(const QRectF &superviewBounds)
{
    const std::shared_ptr<QTextDocument> storage = grabCurrentTextStorage();
    if (!storage)
        return std::nullopt;
    if (!selectable() || isSection() || m_gridType == QLatin1String("sectionTemplate"))
        return std::nullopt;
    const myTextViewPtr cell = grabCurrentTableCellHelper();
    // The empty cells below a dropdown menu's brand are never edited.
    if (isDropdownMenuShowingBrand() && cell && cell->columnSpot() == 0 && cell->rowSpot() >= 1)
        return std::nullopt;

    const QPointF touch = getLastTouchPoint();
    const QRect r = grabCurrentCellRect(int(touch.x()), int(touch.y()));

    SKTTableCellEditor editor;
    editor.textStorage = storage;
    editor.frame = QRectF(r);
    editor.minSize = QSizeF(r.width(), 0);
    editor.maxSize = QSizeF(r.width(), superviewBounds.height() - r.y());
    editor.font = cellFont(fontFamily(), fontSize());
    editor.textColor = fontColor();

    // The font and colour apply to the whole of the cell's text.
    QTextCursor cursor(storage.get());
    cursor.select(QTextCursor::Document);
    QTextCharFormat chars;
    chars.setFont(editor.font);
    chars.setForeground(editor.textColor);
    cursor.mergeCharFormat(chars);

    m_selectedTextStorage = storage;
    return editor;
}

void SKTTable::finalizeEditingView()
{
    m_selectedTextStorage.reset();
}

QSizeF SKTTable::naturalSize() const
{
    const myTextViewPtr cell = grabCurrentTableCellHelper();
    if (!cell)
        return {};
    const QPointF touch = getLastTouchPoint();
    const QRect r = grabCurrentCellRect(int(touch.x()), int(touch.y()));
    std::unique_ptr<QTextDocument> doc = cellTextDocument(*cell, r.width());
    if (cell->text().isEmpty())
        return QSizeF(0, 0);
    // Used width: the widest line; used height: the whole laid-out text.
    qreal used = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *tl = block.layout();
        for (int i = 0; i < tl->lineCount(); ++i)
            used = std::max(used, tl->lineAt(i).naturalTextWidth());
    }
    return QSizeF(std::min<qreal>(used, r.width()), std::min(doc->size().height(), kUnboundedHeight));
}
