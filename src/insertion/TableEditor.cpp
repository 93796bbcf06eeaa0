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
    const SKTGraphicList selected = inserter.selectedGraphics();
    return selected.size() == 1 ? std::dynamic_pointer_cast<T>(selected.first()) : nullptr;
}

// Spots whose row (column) is `from` get `to`.
template <class List>
void renumber(const List &records, bool columns, int from, int to)
{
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

std::shared_ptr<SKTTable> TableEditor::table() const
{
    return m_inserter.selectedTable();
}

std::shared_ptr<SKTGalleryGrid> TableEditor::gallery() const
{
    return m_inserter.selectedGalleryGrid();
}

myTextViewPtr TableEditor::currentCell(const SKTTable &t) const
{
    const QPointF p = m_inserter.lastTouchPoint();
    const int x = int(p.x());
    const int y = int(p.y());
    return t.grabSelectedTableCellHelper(t.grabRowSpot(x, y), t.grabColumnSpot(x, y));
}

// --- Menu questions ---

bool TableEditor::isPlainTable(const SKTTable &t)
{
    return !widgetGridTypes().contains(t.gridType());
}

bool TableEditor::tableCommandsShown()
{
    auto t = onlySelected<SKTTable>(m_inserter);
    if (!t || !isPlainTable(*t))
        return false;
    m_inserter.assignNewSelectedTable(t);
    return true;
}

bool TableEditor::joinTablesShown() const
{
    const SKTGraphicList selected = m_inserter.selectedGraphics();
    return selected.size() == 2 && !responsiveMode() && dynamic_cast<SKTTable *>(selected.at(0).get())
           && dynamic_cast<SKTTable *>(selected.at(1).get());
}

bool TableEditor::refreshTableOfContentsShown() const
{
    const auto t = table();
    return t && t->gridType() == QLatin1String("TableOfContents");
}

bool TableEditor::galleryCommandsShown()
{
    auto grid = onlySelected<SKTGalleryGrid>(m_inserter);
    if (!grid)
        return false;
    m_inserter.setSelectedGalleryGrid(grid);
    return true;
}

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
    EditStep step(document(), {receiving}, QStringLiteral("Join Tables"));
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
    const QRectF r = receiving->bounds();
    const QRectF a = appended->bounds();
    if (vertically) {
        receiving->setNumOfRows(receiving->numOfRows() + appended->numOfRows());
        receiving->setBounds(QRectF(r.x(), r.y(), r.width(), r.height() + a.height()));
    } else {
        receiving->setNumOfColumns(receiving->numOfColumns() + appended->numOfColumns());
        receiving->setBounds(QRectF(r.x(), r.y(), r.width() + a.width(), r.height()));
    }
    receiving->alignCells();
    receiving->refreshLayout();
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
    const int rows = t->numOfRows();
    t->setNumOfRows(t->numOfColumns());
    t->setNumOfColumns(rows);
    t->alignCells();
    t->refreshLayout();
}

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

void TableEditor::moveLine(bool columns, int delta)
{
    const auto t = table();
    if (!t)
        return;
    const myTextViewPtr cell = currentCell(*t);
    if (!cell)
        return;
    const int s = columns ? cell->columnSpot() : cell->rowSpot();
    const int target = s + delta;
    const int count = columns ? t->numOfColumns() : t->numOfRows();
    if (target < 0 || target >= count)
        return;
    EditStep step(document(), {t}, columns ? QStringLiteral("Move Column") : QStringLiteral("Move Row"));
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

void TableEditor::insertLine(bool row)
{
    const auto t = table();
    if (!t)
        return;
    const myTextViewPtr cell = currentCell(*t);
    if (!cell)
        return;
    EditStep step(document(), {t}, row ? QStringLiteral("Insert Row") : QStringLiteral("Insert Column"));
    const int at = row ? cell->rowSpot() : cell->columnSpot();
    if (row)
        t->setNumOfRows(t->numOfRows() + 1);
    else
        t->setNumOfColumns(t->numOfColumns() + 1);
    refreshOne(*t, false);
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

bool TableEditor::deleteLine(bool row)
{
    const auto t = table();
    if (!t)
        return false;
    const myTextViewPtr cell = currentCell(*t);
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
    myTextViewList cells;
    for (const myTextViewPtr &c : t->cellHelperArray()) {
        if (!c || spotOf(c) == at)
            continue;
        if (spotOf(c) > at)
            up(c);
        cells.append(c);
    }
    TransformViewList kept;
    for (const TransformViewPtr &image : t->imageArray()) {
        if (!image || spotOf(image) == at)
            continue;
        if (spotOf(image) > at)
            up(image);
        kept.append(image);
    }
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

void setColumnWidth(SKTTable &t, int column, int width)
{
    const SpotIndex<myTextViewPtr> cells(t.cellHelperArray());
    for (int i = 0; i < t.numOfRows(); ++i) {
        if (const myTextViewPtr c = cells.at(i, column))
            c->setWidth(width);
    }
}

void setRowHeight(SKTTable &t, int row, int height)
{
    const SpotIndex<myTextViewPtr> cells(t.cellHelperArray());
    for (int j = 0; j < t.numOfColumns(); ++j) {
        if (const myTextViewPtr c = cells.at(row, j))
            c->setHeight(height);
    }
}

// One size for all: what is left of the bounds after borders and spacing,
// shared out and cut to whole points (never below 1).
int sharedSize(double total, int border, int padding, int count)
{
    if (count < 1)
        return 0;
    const double v = (total - double(border + padding) * (count + 1)) / count;
    return std::max(1, int(std::trunc(v)));
}

void sameWidth(SKTTable &t)
{
    const int w = sharedSize(t.bounds().width(), t.borderWidth(), t.padding(), t.numOfColumns());
    if (w > 0) {
        for (const myTextViewPtr &c : t.cellHelperArray())
            if (c)
                c->setWidth(w);
    }
    t.refreshLayout();
}

void sameHeight(SKTTable &t)
{
    const int h = sharedSize(t.bounds().height(), t.borderWidth(), t.padding(), t.numOfRows());
    if (h > 0) {
        for (const myTextViewPtr &c : t.cellHelperArray())
            if (c)
                c->setHeight(h);
    }
    t.refreshLayout();
}

} // namespace

void TableEditor::updateColumnWidth(int column, int width)
{
    const auto t = table();
    if (!t || width < 1)
        return;
    EditStep step(document(), {t}, QStringLiteral("Column Width"));
    setColumnWidth(*t, column, width);
    t->refreshLayout();
}

void TableEditor::updateRowHeight(int row, int height)
{
    const auto t = table();
    if (!t || height < 1)
        return;
    EditStep step(document(), {t}, QStringLiteral("Row Height"));
    setRowHeight(*t, row, height);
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
    if (const auto t = table()) {
        EditStep step(document(), {t}, QStringLiteral("Same Width"));
        sameWidth(*t);
    }
}

void TableEditor::updateTableSameHeight()
{
    if (const auto t = table()) {
        EditStep step(document(), {t}, QStringLiteral("Same Height"));
        sameHeight(*t);
    }
}

bool TableEditor::saveTableSettings(const TableSettings &s)
{
    const auto t = table();
    if (!t)
        return false;
    if (s.columns < 1 || s.rows < 1) {
        Alert::run(QStringLiteral("Table Not Changed"),
                   QStringLiteral("A table needs at least one row and one column."), {QStringLiteral("OK")});
        return false;
    }
    EditStep step(document(), {t}, QStringLiteral("Configure Table Grid"));
    t->setSameHeightForAllRowsFlag(s.sameHeight ? 1 : 0);
    t->setSameWidthForAllColumnsFlag(s.sameWidth ? 1 : 0);
    if (s.sameHeight)
        sameHeight(*t);
    if (s.sameWidth)
        sameWidth(*t);
    if (!s.sameWidth && s.width && *s.width >= 1) {
        setColumnWidth(*t, s.column, *s.width);
        t->refreshLayout();
    }
    if (!s.sameHeight && s.height && *s.height >= 1) {
        setRowHeight(*t, s.row, *s.height);
        t->refreshLayout();
    }
    if (s.padding)
        t->setPadding(*s.padding);
    t->setNumOfColumns(s.columns);
    t->setNumOfRows(s.rows);
    refreshOne(*t, false);
    return true;
}
