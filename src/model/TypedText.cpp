/*
 * Walks a list of graphics and gathers or changes the text they hold. Each function tries a
 * graphic as SKTText first and then as SKTTable, and passes over one that is neither. A text box
 * counts as one text and a table as one per cell, so results follow the list's order and, within a
 * table, the order of its cells.
 */
#include "model/TypedText.h"

#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"

namespace TypedText {

QStringList texts(const SKTGraphicList &graphics)
{
    QStringList out;
    for (const SKTGraphicPtr &g : graphics) {
        if (const auto *text = dynamic_cast<const SKTText *>(g.get())) {
            if (!text->textString().isEmpty())
                out << text->textString();
        } else if (const auto *table = dynamic_cast<const SKTTable *>(g.get())) {
            for (const myTextViewPtr &cell : table->cellHelperArray())
                if (cell && !cell->text().isEmpty())
                    out << cell->text();
        }
    }
    return out;
}

int rewrite(const SKTGraphicList &graphics, const std::function<QString(const QString &)> &change)
{
    int changed = 0;
    for (const SKTGraphicPtr &g : graphics) {
        if (auto *text = dynamic_cast<SKTText *>(g.get())) {
            const QString now = change(text->textString());
            // An equal result is neither written nor counted, so a `change` that finds nothing to
            // replace leaves the text box untouched.
            if (now != text->textString()) {
                text->updateTextString(now);
                ++changed;
            }
        } else if (auto *table = dynamic_cast<SKTTable *>(g.get())) {
            // Counted per table so that the layout is refreshed once after the loop, however many
            // cells changed: three changed cells give one refresh and add 3 to the total.
            int cells = 0;
            for (const myTextViewPtr &cell : table->cellHelperArray()) {
                if (!cell || cell->text().isEmpty())
                    continue;
                const QString now = change(cell->text());
                if (now != cell->text()) {
                    cell->setText(now);
                    ++cells;
                }
            }
            // The new text takes the cell's style and the table is redrawn.
            if (cells > 0)
                table->refreshLayout();
            changed += cells;
        }
    }
    return changed;
}

QStringList cutTexts(const SKTGraphicList &graphics)
{
    QStringList out;
    for (const SKTGraphicPtr &g : graphics) {
        if (const auto *text = dynamic_cast<const SKTText *>(g.get())) {
            if (text->textOverflows())
                out << text->textString();
        } else if (const auto *table = dynamic_cast<const SKTTable *>(g.get())) {
            // Here the table itself decides which cells are cut.
            for (const SKTTableCellLayout &cell : table->cutCells())
                out << cell.cell->text();
        }
    }
    return out;
}

} // namespace TypedText
