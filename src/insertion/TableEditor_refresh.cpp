// The table refresh: cells brought into agreement with the counts, the
// bounds with the cells, room made in responsive sections; and the table of
// contents rebuilt from the site's pages.
#include "insertion/TableEditStep.h"
#include "insertion/TableEditor.h"
#include "insertion/TableEditorSupport.h"

#include "edition/EditionSettings.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"

#include <QFont>
#include <algorithm>
#include <cmath>

using namespace tableediting;

namespace {

// The style a new cell takes from its template.
void copyStyle(myTextView &to, const myTextView &from, bool all)
{
    to.setColorString(from.colorString());
    to.setBackgroundHexColorString(from.backgroundHexColorString());
    to.setTextHexColorString(from.textHexColorString());
    to.setTextColorString(from.textColorString());
    to.setFamilyName(from.familyName());
    to.setFontSize(from.fontSize());
    to.setTextAlignment(from.textAlignment());
    to.setBorderHexColorString(from.borderHexColorString());
    // Without all, the properties below keep what createNewTableCell gave them. Spots and sizes
    // are not part of the style; refreshOne sets those itself.
    if (!all)
        return;
    to.setSectionNumber(from.sectionNumber());
    to.setLinkType(from.linkType());
    to.setVerticalAlignment(from.verticalAlignment());
    to.setHoverColorString(from.hoverColorString());
    to.setHoverTextColorString(from.hoverTextColorString());
    to.setLineSpacing(from.lineSpacing());
}

} // namespace

// Returns SKTNone for a list that is empty or holds only nulls. The separate flag, rather than a
// comparison with SKTNone, makes the first real cell win whatever its spot, so negative spots are
// also handled.
int TableEditor::findMaxRowSpot(const QList<myTextViewPtr> &cells)
{
    int best = SKTNone;
    bool any = false;
    for (const myTextViewPtr &c : cells) {
        if (c && (!any || c->rowSpot() > best)) {
            best = c->rowSpot();
            any = true;
        }
    }
    return best;
}

int TableEditor::findMaxColumnSpot(const QList<myTextViewPtr> &cells)
{
    int best = SKTNone;
    bool any = false;
    for (const myTextViewPtr &c : cells) {
        if (c && (!any || c->columnSpot() > best)) {
            best = c->columnSpot();
            any = true;
        }
    }
    return best;
}

// Trims, then grows, then measures, then makes room on responsive pages. Growing a 2 x 2 table to
// 3 x 3 first adds row 2 at columns 0 and 1, then column 2 at rows 0 to 2, so the corner is filled
// exactly once. The caller must hold the undo step, because nothing here opens one. With all set,
// new cells take the longer style list and a responsive section stops after its alignment.
void TableEditor::refreshOne(SKTTable &t, bool all)
{
    // Trim what lies outside the grid; pictures stay.
    myTextViewList cells;
    cells.reserve(t.cellHelperArray().size());
    for (const myTextViewPtr &c : t.cellHelperArray()) {
        if (c && c->rowSpot() < t.numOfRows() && c->columnSpot() < t.numOfColumns())
            cells.append(c);
    }
    // A table without cells cannot be laid out: it stays as it is.
    if (cells.isEmpty())
        return;
    t.setCellHelperArray(cells);
    int maxRow = findMaxRowSpot(cells);
    int maxCol = findMaxColumnSpot(cells);
    const EditionSettings &e = EditionSettings::shared();
    // Both averages are taken after the trim and before any cell is added, so all the new rows and
    // columns use the same figure. The fraction is dropped: 33.7 gives 33.
    const int averageRow = int(std::trunc(t.averageRowHeight()));
    const int averageColumn = int(std::trunc(t.averageColumnWidth()));
    // The index does not follow the list by itself. addCell must enter each new cell in both,
    // because a row or column just added is the template for the next one.
    SpotIndex<myTextViewPtr> index(cells);
    // The top cell speaks for the whole column, as the first cell does for its row below; a
    // missing one yields 0.
    auto columnWidth = [&index](int c) {
        const myTextViewPtr cell = index.at(0, c);
        return cell ? cell->width() : 0;
    };
    auto rowHeight = [&index](int r) {
        const myTextViewPtr cell = index.at(r, 0);
        return cell ? cell->height() : 0;
    };
    auto addCell = [&](int row, int column, const myTextViewPtr &from) {
        myTextViewPtr c = ObjectInserter::createNewTableCell();
        c->setRowSpot(row);
        c->setColumnSpot(column);
        if (from)
            copyStyle(*c, *from, all);
        cells.append(c);
        index.add(c);
        return c;
    };
    // Rows first, over the old columns; then whole columns over all rows.
    while (maxRow < t.numOfRows() - 1) {
        const int row = maxRow + 1;
        for (int c = 0; c <= maxCol; ++c) {
            // The template is the cell directly above. When that spot is empty, the new cell keeps
            // its default style and an unfixed width.
            const myTextViewPtr from = index.at(maxRow, c);
            myTextViewPtr cell = addCell(row, c, from);
            cell->setWidth(columnWidth(c));
            cell->setFixedWidthFlag(from ? from->fixedWidthFlag() : 0);
            // The average applies only when the fixed size options are on and the rows are not
            // held to one height; otherwise the new row copies the height of row 0. Column widths
            // follow the same rule further down.
            cell->setHeight(e.tableFixedSizeOptions && t.sameHeightForAllRowsFlag() == 0 ? averageRow : rowHeight(0));
        }
        maxRow = row;
    }
    while (maxCol < t.numOfColumns() - 1) {
        const int column = maxCol + 1;
        // maxRow already includes the rows added above, so each new column runs the full height of
        // the table.
        for (int r = 0; r <= maxRow; ++r) {
            const myTextViewPtr from = index.at(r, maxCol);
            myTextViewPtr cell = addCell(r, column, from);
            cell->setHeight(rowHeight(r));
            cell->setFixedHeightFlag(from ? from->fixedHeightFlag() : 0);
            cell->setWidth(e.tableFixedSizeOptions && t.sameWidthForAllColumnsFlag() == 0 ? averageColumn
                                                                                          : columnWidth(0));
        }
        maxCol = column;
    }
    // The grown list is stored before the totals are asked for, so that the bounds take in the new
    // cells.
    t.setCellHelperArray(cells);

    int w = t.tableTotalCellWidth();
    const int h = t.tableTotalCellHeight();
    // On a responsive page a section's width comes from the settings and not from its cells; its
    // height still follows them.
    if (e.responsiveMode && t.isSection())
        w = e.defaultSectionWidth + 50;
    t.setBounds(QRectF(t.bounds().topLeft(), QSizeF(w, h)));
    // The column count is a redraw key.
    t.setNumOfColumns(t.numOfColumns());
    if (!e.responsiveMode)
        return;
    PageGraphicsContext &sections = m_inserter.sections();
    if (t.isSection()) {
        sections.reAlignSectionObjects(t);
        // A full refresh leaves a section here, without shifting objects; other tables go on to
        // the shift below.
        if (all)
            return;
    } else if (const auto section = sections.grabOverLappingSection(t.bounds())) {
        // A table lying over a section has just changed size, so the section around it is aligned
        // again.
        sections.reAlignSectionObjects(*section);
    }
    const QPointF origin = t.bounds().topLeft();
    sections.shiftObjectsInSection(origin, sections.grabSectionRect(origin, t.bounds()));
}

void TableEditor::refreshTable()
{
    const auto t = table();
    if (!t)
        return;
    EditStep step(document(), {t}, QStringLiteral("Refresh Table"));
    refreshOne(*t, false);
}

void TableEditor::refreshAllTable()
{
    // The tables are gathered first because the step needs the whole list before the first one
    // changes. One Undo then reverts them all, and the dynamic_cast filter is what permits the
    // static_cast in the loop.
    SKTGraphicList tables;
    for (const SKTGraphicPtr &g : document()->graphics())
        if (dynamic_cast<SKTTable *>(g.get()))
            tables.append(g);
    if (tables.isEmpty())
        return;
    EditStep step(document(), tables, QStringLiteral("Refresh Tables"));
    for (const SKTGraphicPtr &g : tables)
        refreshOne(static_cast<SKTTable &>(*g), true);
}

void TableEditor::refreshTableOfContents(const QList<PageTile> &tiles)
{
    const auto t = table();
    if (!t)
        return;
    EditStep step(document(), {t}, QStringLiteral("Refresh Table of Contents"));
    // The sizes are read from the old cells, which are replaced further down; the new rows keep
    // the look of the old widths and height.
    const int titleWidth = t->grabColumnWidth(0);
    const int numberWidth = t->grabColumnWidth(1);
    const int height = t->grabRowHeight(0);
    // Both cells of a row get the same link, so title and number lead to the same page.
    auto common = [](myTextView &c, const QString &link, int row, int column) {
        c.setRowSpot(row);
        c.setColumnSpot(column);
        c.setShadowFlag(false);
        c.setLinkType(QStringLiteral("shape"));
        c.setFormType(QStringLiteral(""));
        c.setFormTag(0);
        c.setFormOptionTag(SKTNone);
        c.setFormRequiredFlag(0);
        c.setLink(link);
    };
    myTextViewList cells;
    int n = 0;
    for (int i = 0; i < tiles.size(); ++i) {
        const PageTile &tile = tiles.at(i);
        // A tile without a title takes no row, yet it still counts in i. Titles "A", "" and "C"
        // give rows 0 and 1 with the numbers 0 and 2.
        if (tile.pageTitle.isEmpty())
            continue;
        myTextViewPtr title = ObjectInserter::createNewTableCell();
        title->setText(tile.pageTitle);
        title->setWidth(titleWidth);
        title->setHeight(height);
        title->textView().setFont(QFont(QStringLiteral("Helvetica Neue"), 16));
        title->setAlphaValue(1.0);
        title->setTextColorString(QStringLiteral("555555"));
        title->setHoverColorString(QStringLiteral("4682B4"));
        title->setColorString(QStringLiteral("CLEAR0"));
        title->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
        title->setBorderLine(QStringLiteral("none"));
        title->setBorderWidth(1);
        title->setBorderHexColorString(QStringLiteral("000000"));
        common(*title, tile.pagePublishFileName, n, 0);
        myTextViewPtr number = ObjectInserter::createNewTableCell();
        number->setText(QString::number(i));
        number->setWidth(numberWidth);
        number->setHeight(height);
        number->setFixedWidthFlag(1);
        common(*number, tile.pagePublishFileName, n, 1);
        cells << title << number;
        ++n;
    }
    if (n == 0) {
        // No titled page: one empty row keeps the table a table.
        myTextViewPtr title = ObjectInserter::createNewTableCell();
        title->setWidth(titleWidth);
        title->setHeight(height);
        myTextViewPtr number = ObjectInserter::createNewTableCell();
        number->setWidth(numberWidth);
        number->setHeight(height);
        number->setFixedWidthFlag(1);
        common(*title, QString(), 0, 0);
        common(*number, QString(), 0, 1);
        cells << title << number;
        n = 1;
    }
    // Cells and counts must agree before refreshOne runs: an old count of 1 column would trim all
    // the numbers, and a larger old row count would add rows. With n rows and 2 columns it only
    // has to set the bounds and make room.
    t->setCellHelperArray(cells);
    t->setNumOfColumns(2);
    t->setNumOfRows(n);
    refreshOne(*t, false);
}
