// The menu questions of the table, photo-grid and section commands, and the
// structural edits of tables: joins, transposition, moves, inserts and
// deletes of rows and columns, sizes and the grid dialog's save.
#include "insertion/TableEditor.h"
#include "insertion/TableEditStep.h"
#include "insertion/TableEditorSupport.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTTable.h"
#include "platform/Alert.h"

#include <QSet>
#include <cmath>

using tableediting::EditStep;
using namespace tableediting;

namespace {
// The grid widgets whose structure only their own inserters decide.
const QSet<QString> &widgetGridTypes()
{
    static const QSet<QString> types = {
        QStringLiteral("section"),        QStringLiteral("navbar"),
        QStringLiteral("navbar_centered"), QStringLiteral("navbar_fixed_top"),
        QStringLiteral("navbar_fixed"),   QStringLiteral("navbar_fixed_centered"),
        QStringLiteral("text_carousel"),  QStringLiteral("collapsible_image_panel"),
        QStringLiteral("collapsible_text_panel"), QStringLiteral("dropdownmenu"),
        QStringLiteral("photo_hover_caption")};
    return types;
}

bool responsiveMode()
{
    return EditionSettings::shared().responsiveMode;
}

// The one selected graphic as a T; null unless exactly one is selected
// and it is a T.
template <class T>
std::shared_ptr<T> onlySelected(const ObjectInserter &inserter)
{
    // An empty or multiple selection gives null before `first()` is reached, and a single graphic
    // of another type gives null through the cast.
    const SKTGraphicList selected = inserter.selectedGraphics();
    return selected.size() == 1 ? std::dynamic_pointer_cast<T>(selected.first()) : nullptr;
}

// Spots whose row (column) is `from` get `to`.
template <class List>
void renumber(const List &records, bool columns, int from, int to)
{
    // A record on any other line keeps its spot, and null entries in the list are skipped.
    for (const auto &r : records) {
        if (!r)
            continue;
        if (columns && r->columnSpot() == from)
            r->setColumnSpot(to);
        else if (!columns && r->rowSpot() == from)
            r->setRowSpot(to);
    }
}

// The exchange of two rows (columns) in three passes over the records.
template <class List>
void exchange(const List &records, bool columns, int s, int t)
{
    // Line `s` is parked on kSwapSpot, because renumbering `t` to `s` at once would mix the two
    // lines beyond separating. With s = 1 and t = 2, the passes are 1 to kSwapSpot, 2 to 1,
    // kSwapSpot to 2. No record may already stand on kSwapSpot, or it would end up on `t` as well.
    renumber(records, columns, s, kSwapSpot);
    renumber(records, columns, t, s);
    renumber(records, columns, kSwapSpot, t);
}
} // namespace

TableEditor::TableEditor(ObjectInserter &inserter) : m_inserter(inserter) {}

SKTDocument *TableEditor::document() const
{
    return m_inserter.document();
}

// The table the commands work on is the one the inserter remembers, not a fresh look at the
// selection. The menu questions below set it through assignNewSelectedTable.
std::shared_ptr<SKTTable> TableEditor::table() const
{
    return m_inserter.selectedTable();
}

std::shared_ptr<SKTGalleryGrid> TableEditor::gallery() const
{
    return m_inserter.selectedGalleryGrid();
}

// The current cell is the one under the last touch point, whose coordinates are cut to whole
// numbers before the table turns them into a row and a column. Callers must be ready for null.
myTextViewPtr TableEditor::currentCell(const SKTTable &t) const
{
    const QPointF p = m_inserter.lastTouchPoint();
    const int x = int(p.x());
    const int y = int(p.y());
    return t.grabSelectedTableCellHelper(t.grabRowSpot(x, y), t.grabColumnSpot(x, y));
}

std::pair<std::shared_ptr<SKTTable>, myTextViewPtr> TableEditor::tableAndCurrentCell() const
{
    // Without a table the cell is null too, so callers test the cell alone and may then use the
    // table.
    const auto t = table();
    return {t, t ? currentCell(*t) : nullptr};
}

// --- Menu questions ---

bool TableEditor::isPlainTable(const SKTTable &t)
{
    return !widgetGridTypes().contains(t.gridType());
}

// More than a question: a yes also makes the selected table the inserter's current one, which the
// commands then read through table(). A no leaves the current table as it was.
bool TableEditor::tableCommandsShown()
{
    auto t = onlySelected<SKTTable>(m_inserter);
    if (!t || !isPlainTable(*t))
        return false;
    m_inserter.assignNewSelectedTable(t);
    return true;
}

// Unlike the single-table questions, this one changes nothing in the inserter. Differing row or
// column counts are not checked here; join() tests them and explains a refusal to the user.
bool TableEditor::joinTablesShown() const
{
    const SKTGraphicList selected = m_inserter.selectedGraphics();
    return selected.size() == 2 && !responsiveMode() && dynamic_cast<SKTTable *>(selected.at(0).get())
           && dynamic_cast<SKTTable *>(selected.at(1).get());
}

bool TableEditor::refreshTableOfContentsShown() const
{
    // Asks the remembered table, not the selection, so the answer depends on which table was last
    // assigned.
    const auto t = table();
    return t && t->gridType() == QLatin1String("TableOfContents");
}

bool TableEditor::galleryCommandsShown()
{
    auto grid = onlySelected<SKTGalleryGrid>(m_inserter);
    if (!grid)
        return false;
    // Remembered for gallery(), in the same way as tableCommandsShown does for tables.
    m_inserter.setSelectedGalleryGrid(grid);
    return true;
}

// Asks isSectionOrTemplate instead of isPlainTable, so a "section" grid, which tableCommandsShown
// turns down, can be accepted here. A yes makes it the current table.
bool TableEditor::showSectionEditorFlag()
{
    auto t = onlySelected<SKTTable>(m_inserter);
    if (!t || !t->isSectionOrTemplate())
        return false;
    m_inserter.assignNewSelectedTable(t);
    return true;
}

// --- Joins ---

bool TableEditor::joinTablesVertically()
{
    return join(true);
}

bool TableEditor::joinTablesHorizontally()
{
    return join(false);
}

// The appended table's records are copied into the receiving one with shifted spots, the receiving
// grid and bounds grow to hold them, and the appended table leaves the page. Returns false, with
// nothing changed, when the selection is not two tables or their counts do not match.
bool TableEditor::join(bool vertically)
{
    const SKTGraphicList selected = m_inserter.selectedGraphics();
    if (selected.size() != 2)
        return false;
    // Page order, front-most first: the back one receives.
    auto appended = std::dynamic_pointer_cast<SKTTable>(selected.at(0));
    auto receiving = std::dynamic_pointer_cast<SKTTable>(selected.at(1));
    if (!appended || !receiving)
        return false;
    if (vertically && appended->numOfColumns() != receiving->numOfColumns()) {
        Alert::run(QStringLiteral("Table columns not the same"),
                   QStringLiteral("Only tables with the same number of columns can be joined vertically"),
                   {QStringLiteral("OK")});
        return false;
    }
    if (!vertically && appended->numOfRows() != receiving->numOfRows()) {
        Alert::run(QStringLiteral("Table rows are not the same"),
                   QStringLiteral("Only tables with the same number of rows can be joined horizontally"),
                   {QStringLiteral("OK")});
        return false;
    }
    // Opened after the checks, so a refused join leaves no undo step. The step records when it
    // goes out of scope, so all changes to the receiving table have to come before the end of this
    // method.
    EditStep step(document(), {receiving}, QStringLiteral("Join Tables"));
    // Taken before the receiving table grows. Joined below a table of 3 rows, the appended rows 0
    // and 1 become rows 3 and 4, while their columns stay the same.
    const int offset = vertically ? receiving->numOfRows() : receiving->numOfColumns();
    auto shift = [vertically, offset](auto &record) {
        if (vertically)
            record->setRowSpot(record->rowSpot() + offset);
        else
            record->setColumnSpot(record->columnSpot() + offset);
    };
    // Pictures of the receiving table outside its grid would surface in the
    // appended cells.
    TransformViewList images;
    for (const TransformViewPtr &image : receiving->imageArray()) {
        if (image && image->rowSpot() >= 0 && image->rowSpot() < receiving->numOfRows() && image->columnSpot() >= 0
            && image->columnSpot() < receiving->numOfColumns())
            images.append(image);
    }
    receiving->setImageArray(images);
    // Copies: the appended table keeps its own records for its undo.
    myTextViewList cells = receiving->cellHelperArray();
    for (const myTextViewPtr &c : appended->cellHelperArray()) {
        if (!c)
            continue;
        myTextViewPtr copy = c->clone();
        shift(copy);
        cells.append(copy);
    }
    receiving->setCellHelperArray(cells);
    for (const TransformViewPtr &image : appended->imageArray()) {
        if (!image)
            continue;
        TransformViewPtr copy = image->clone();
        shift(copy);
        receiving->addIntoImageArray(copy);
    }
    // Both rectangles are read before anything is resized. In a vertical join the heights add up,
    // 100 and 60 giving 160, and the receiving table keeps its position and width; the appended
    // table's own position plays no part.
    const QRectF r = receiving->bounds();
    const QRectF a = appended->bounds();
    if (vertically) {
        // The count goes up before setBounds, because the table's setBounds refits the cells and
        // has to find the new grid.
        receiving->setNumOfRows(receiving->numOfRows() + appended->numOfRows());
        receiving->setBounds(QRectF(r.x(), r.y(), r.width(), r.height() + a.height()));
    } else {
        receiving->setNumOfColumns(receiving->numOfColumns() + appended->numOfColumns());
        receiving->setBounds(QRectF(r.x(), r.y(), r.width() + a.width(), r.height()));
    }
    receiving->alignCells();
    receiving->refreshLayout();
    // Registration is off while the step is open, so the removal has to run through recorded() to
    // get its own undo action. That action falls inside the step's undo group, so a single undo
    // brings the appended table back and restores the receiving one.
    step.recorded([this, &appended] {
        const int index = document()->indexOfGraphic(appended.get());
        if (index >= 0)
            document()->removeGraphicAtIndex(index);
    });
    m_inserter.assignNewSelectedTable(receiving);
    return true;
}

// --- Transposition and moves ---

void TableEditor::transformTable()
{
    // Rows and columns trade places: in a table of 2 rows and 3 columns, the cell at row 0, column
    // 2 goes to row 2, column 0, and the table ends with 3 rows and 2 columns. The bounds are not
    // set here.
    const auto t = table();
    if (!t)
        return;
    EditStep step(document(), {t}, QStringLiteral("Transpose Table"));
    auto swapSpots = [](const auto &records) {
        for (const auto &r : records) {
            if (!r)
                continue;
            const int row = r->rowSpot();
            r->setRowSpot(r->columnSpot());
            r->setColumnSpot(row);
        }
    };
    swapSpots(t->cellHelperArray());
    // Pictures stay in their cells in every edition.
    swapSpots(t->imageArray());
    // Kept aside because the next call overwrites the row count that the column count still needs.
    const int rows = t->numOfRows();
    t->setNumOfRows(t->numOfColumns());
    t->setNumOfColumns(rows);
    t->alignCells();
    t->refreshLayout();
}

// The whole column of the current cell moves, not a row: it trades places with its left neighbour.
void TableEditor::moveTableRowLeft()
{
    moveLine(true, -1);
}

void TableEditor::moveTableRowRight()
{
    moveLine(true, 1);
}

void TableEditor::moveTableRowUp()
{
    moveLine(false, -1);
}

void TableEditor::moveTableRowDown()
{
    moveLine(false, 1);
}

// Exchanges the current cell's line with the neighbour at `delta`, -1 or 1 from the callers here.
// Both line numbers come from the cell under the last touch point.
void TableEditor::moveLine(bool columns, int delta)
{
    const auto [t, cell] = tableAndCurrentCell();
    if (!cell)
        return;
    const int s = columns ? cell->columnSpot() : cell->rowSpot();
    const int target = s + delta;
    const int count = columns ? t->numOfColumns() : t->numOfRows();
    // A line at the edge stays put, as there is no wrapping round: column 0 moved left would have
    // target -1. Returning before the step is opened keeps an empty action out of the undo list.
    if (target < 0 || target >= count)
        return;
    EditStep step(document(), {t}, columns ? QStringLiteral("Move Column") : QStringLiteral("Move Row"));
    // Cells and pictures are separate records tied together only by their spots, so both lists
    // need the same exchange for a picture to stay with its cell.
    exchange(t->cellHelperArray(), columns, s, target);
    exchange(t->imageArray(), columns, s, target);
    t->alignCells();
    t->refreshLayout();
}

// --- Inserting and deleting rows and columns ---

void TableEditor::insertTableRow()
{
    insertLine(true);
}

void TableEditor::insertTableColumn()
{
    insertLine(false);
}

// Puts an empty line where the current cell stands and pushes that cell's line one further. The
// table is first grown at its end, then the spots are renumbered so that the new cells land in the
// right place.
void TableEditor::insertLine(bool row)
{
    const auto [t, cell] = tableAndCurrentCell();
    if (!cell)
        return;
    EditStep step(document(), {t}, row ? QStringLiteral("Insert Row") : QStringLiteral("Insert Column"));
    const int at = row ? cell->rowSpot() : cell->columnSpot();
    if (row)
        t->setNumOfRows(t->numOfRows() + 1);
    else
        t->setNumOfColumns(t->numOfColumns() + 1);
    // Has to run after the count is raised and before the spots are shifted: the loops below
    // expect the new line's cells to exist already, on the last spot.
    refreshOne(*t, false);
    // The count after growing, which is also the spot the new cells reach once shifted. Inserting
    // at row 1 of 3 gives count 4: rows 1, 2 and the new 3 become 2, 3 and 4, and then 4 goes back
    // to 1.
    const int count = row ? t->numOfRows() : t->numOfColumns();
    auto spotOf = [row](const auto &r) { return row ? r->rowSpot() : r->columnSpot(); };
    auto setSpot = [row](const auto &r, int v) {
        if (row)
            r->setRowSpot(v);
        else
            r->setColumnSpot(v);
    };
    for (const myTextViewPtr &c : t->cellHelperArray()) {
        if (c && spotOf(c) >= at)
            setSpot(c, spotOf(c) + 1);
    }
    // Each picture follows the cell it stood in. Pictures outside the grid
    // move the same way, so no two ever meet on one spot.
    for (const TransformViewPtr &image : t->imageArray()) {
        if (image && spotOf(image) >= at)
            setSpot(image, spotOf(image) + 1);
    }
    // The new cells, pushed one past the end, take the freed place.
    for (const myTextViewPtr &c : t->cellHelperArray()) {
        if (c && spotOf(c) == count)
            setSpot(c, at);
    }
    // Sets the same number on purpose: the column count is a redraw key, and the spots have
    // changed since the refresh above.
    t->setNumOfColumns(t->numOfColumns());
}

bool TableEditor::deleteTableRow()
{
    return deleteLine(true);
}

bool TableEditor::deleteTableColumn()
{
    return deleteLine(false);
}

// Removes the current cell's line and returns true once it is gone. Without a current cell, or
// when just one line is left, it returns false and the table stays as it was.
bool TableEditor::deleteLine(bool row)
{
    const auto [t, cell] = tableAndCurrentCell();
    if (!cell)
        return false;
    const int count = row ? t->numOfRows() : t->numOfColumns();
    if (count <= 1) {
        Alert::run(row ? QStringLiteral("Row Not Deleted") : QStringLiteral("Column Not Deleted"),
                   row ? QStringLiteral("A table needs at least one row. Delete the table instead.")
                       : QStringLiteral("A table needs at least one column. Delete the table instead."),
                   {QStringLiteral("OK")});
        return false;
    }
    EditStep step(document(), {t}, row ? QStringLiteral("Delete Row") : QStringLiteral("Delete Column"));
    const int at = row ? cell->rowSpot() : cell->columnSpot();
    auto spotOf = [row](const auto &r) { return row ? r->rowSpot() : r->columnSpot(); };
    auto up = [row](const auto &r) {
        if (row)
            r->setRowSpot(r->rowSpot() - 1);
        else
            r->setColumnSpot(r->columnSpot() - 1);
    };
    // The row's cells and pictures go; what lies beyond moves up with its
    // pictures, outside the grid too, so no two pictures meet on one spot.
    auto remaining = [&]<class List>(const List &records) {
        // Builds a new list instead of removing from the one being walked; null entries are
        // dropped along the way. Deleting row 1 of 4 drops its records, turns rows 2 and 3 into 1
        // and 2, and leaves row 0 alone.
        List out;
        for (const auto &r : records) {
            if (!r || spotOf(r) == at)
                continue;
            if (spotOf(r) > at)
                up(r);
            out.append(r);
        }
        return out;
    };
    const myTextViewList cells = remaining(t->cellHelperArray());
    const TransformViewList kept = remaining(t->imageArray());
    t->setCellHelperArray(cells);
    t->setImageArray(kept);
    if (row)
        t->setNumOfRows(t->numOfRows() - 1);
    else
        t->setNumOfColumns(t->numOfColumns() - 1);
    refreshOne(*t, false);
    return true;
}

// --- Sizes ---

namespace {

// The cells of one column get `size` as their width, of one row as their
// height.
void setLineSize(SKTTable &t, bool column, int spot, int size)
{
    // The index is asked by row, then column, so a column is walked with `k` as the row and a row
    // with `k` as the column. Spots without a cell are skipped.
    const SpotIndex<myTextViewPtr> cells(t.cellHelperArray());
    const int count = column ? t.numOfRows() : t.numOfColumns();
    for (int k = 0; k < count; ++k) {
        if (const myTextViewPtr c = column ? cells.at(k, spot) : cells.at(spot, k)) {
            if (column)
                c->setWidth(size);
            else
                c->setHeight(size);
        }
    }
}

// One size for all: what is left of the bounds after borders and spacing,
// shared out and cut to whole points (never below 1).
int sharedSize(double total, int border, int padding, int count)
{
    if (count < 1)
        return 0;
    // Each line has a gap of border plus padding before it, and one more follows the last, hence
    // count + 1. For a total of 400, border 1, padding 4 and 3 columns: (400 - 5 * 4) / 3 =
    // 126.67, cut to 126.
    const double v = (total - double(border + padding) * (count + 1)) / count;
    return std::max(1, int(std::trunc(v)));
}

// Every cell gets the shared width (height) of its table.
void sameSize(SKTTable &t, bool widths)
{
    const int size = widths ? sharedSize(t.bounds().width(), t.borderWidth(), t.padding(), t.numOfColumns())
                            : sharedSize(t.bounds().height(), t.borderWidth(), t.padding(), t.numOfRows());
    // A size of 0 means the table has no lines to share the space, and the cells then keep their
    // sizes.
    if (size > 0) {
        for (const myTextViewPtr &c : t.cellHelperArray()) {
            if (c && widths)
                c->setWidth(size);
            else if (c)
                c->setHeight(size);
        }
    }
    t.refreshLayout();
}

} // namespace

void TableEditor::updateColumnWidth(int column, int width)
{
    updateLineSize(true, column, width);
}

void TableEditor::updateRowHeight(int row, int height)
{
    updateLineSize(false, row, height);
}

void TableEditor::updateLineSize(bool column, int spot, int size)
{
    const auto t = table();
    // Sizes below 1 are ignored without a message, and no undo step is opened for them.
    if (!t || size < 1)
        return;
    EditStep step(document(), {t}, column ? QStringLiteral("Column Width") : QStringLiteral("Row Height"));
    setLineSize(*t, column, spot, size);
    t->refreshLayout();
}

// Marks the cells of one column (or row) as keeping their width (height).
void TableEditor::updateFixedSize(int spot, bool fixed, bool column)
{
    const auto t = table();
    if (!t)
        return;
    EditStep step(document(), {t}, column ? QStringLiteral("Fixed Width") : QStringLiteral("Fixed Height"));
    for (const myTextViewPtr &c : t->cellHelperArray()) {
        if (!c || (column ? c->columnSpot() : c->rowSpot()) != spot)
            continue;
        // Only the flag changes, not the size itself; the layout calls after the loop then run
        // with the new flags in place.
        if (column)
            c->setFixedWidthFlag(fixed ? 1 : 0);
        else
            c->setFixedHeightFlag(fixed ? 1 : 0);
    }
    t->alignCells();
    t->refreshLayout();
}

void TableEditor::updateFixedWidth(int column, bool fixed)
{
    updateFixedSize(column, fixed, true);
}

void TableEditor::updateFixedHeight(int row, bool fixed)
{
    updateFixedSize(row, fixed, false);
}

void TableEditor::updateTableSameWidth()
{
    updateTableSameSize(true);
}

void TableEditor::updateTableSameHeight()
{
    updateTableSameSize(false);
}

// Evens out the sizes once, from the present bounds. The table's same-width and same-height flags
// are left alone; saveTableSettings is what stores those.
void TableEditor::updateTableSameSize(bool widths)
{
    if (const auto t = table()) {
        EditStep step(document(), {t}, widths ? QStringLiteral("Same Width") : QStringLiteral("Same Height"));
        sameSize(*t, widths);
    }
}

bool TableEditor::saveTableSettings(const TableSettings &s)
{
    const auto t = table();
    if (!t)
        return false;
    // Refused before the step is opened, so the dialog's other values are not applied either.
    if (s.columns < 1 || s.rows < 1) {
        Alert::run(QStringLiteral("Table Not Changed"),
                   QStringLiteral("A table needs at least one row and one column."), {QStringLiteral("OK")});
        return false;
    }
    EditStep step(document(), {t}, QStringLiteral("Configure Table Grid"));
    t->setSameHeightForAllRowsFlag(s.sameHeight ? 1 : 0);
    t->setSameWidthForAllColumnsFlag(s.sameWidth ? 1 : 0);
    if (s.sameHeight)
        sameSize(*t, false);
    if (s.sameWidth)
        sameSize(*t, true);
    // A single column's width counts only while equal widths are off, since it would undo the
    // sharing for that column. A missing value or one below 1 leaves the column alone. The row
    // height below follows the same rule.
    if (!s.sameWidth && s.width && *s.width >= 1) {
        setLineSize(*t, true, s.column, *s.width);
        t->refreshLayout();
    }
    if (!s.sameHeight && s.height && *s.height >= 1) {
        setLineSize(*t, false, s.row, *s.height);
        t->refreshLayout();
    }
    // No value means the present spacing stays.
    if (s.padding)
        t->setPadding(*s.padding);
    t->setNumOfColumns(s.columns);
    t->setNumOfRows(s.rows);
    // Comes after both counts, as in insertLine, so that the refresh works on the new grid.
    refreshOne(*t, false);
    return true;
}
