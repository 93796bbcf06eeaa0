// Joins, transposition, moves, inserts, deletes, sizes and refreshes of
// tables, with their undo.
#include "TablesTestSupport.h"

using namespace tabletest;

namespace {

// Members are built in the order declared, so the page must come before the editor that is given
// its inserter. The alerts member clears the recorded list before and after the test, which lets a
// test count alerts from zero.
struct Fixture : ::testing::Test
{
    Page page;
    TableEditor editor{page.inserter};
    ScriptedAlerts alerts;

    // Row and column commands take their target cell from this last touch point, so a test sets it
    // before such a command.
    void touch(const QPointF &p) { page.inserter.setLastTouchPoint(p); }
    // Selects the table alone and asks for the command state before the selected table is read. A
    // failed ASSERT here returns from this helper only: the failure is recorded, but the calling
    // test carries on.
    void use(const std::shared_ptr<SKTTable> &t)
    {
        selectOnly(page, {t});
        ASSERT_TRUE(editor.tableCommandsShown());
        ASSERT_EQ(page.inserter.selectedTable(), t);
    }
};

} // namespace

// A row r of the appended table lands at 2 + r, because the receiving table has two rows. Its cell
// (3,2) therefore ends at (5,2), and its picture at (1,2) ends at (3,2).
TEST_F(Fixture, JoinVerticallyAppendsRowsWithPicturesAsOneStep)
{
    auto receiving = addTable(page, 2, 3, {100, 100});
    auto appended = addTable(page, 4, 3, {100, 400});
    appended->addIntoImageArray(picture(1, 2, QStringLiteral("pic")));
    // Taken once the picture is in place, so the comparison after undo covers the picture as well
    // as both tables.
    const QByteArray before = pageState(page);
    // The sum has to be worked out before the join, since the receiving table's own bounds grow
    // during it.
    const double heights = receiving->bounds().height() + appended->bounds().height();
    selectOnly(page, {appended, receiving});
    ASSERT_TRUE(editor.joinTablesShown());
    ASSERT_TRUE(editor.joinTablesVertically());

    EXPECT_EQ(invariantFault(*receiving), QString());
    EXPECT_EQ(receiving->numOfRows(), 6);
    EXPECT_EQ(receiving->numOfColumns(), 3);
    EXPECT_EQ(cellAt(*receiving, 1, 2), QStringLiteral("1,2"));
    EXPECT_EQ(cellAt(*receiving, 2, 0), QStringLiteral("0,0"));
    EXPECT_EQ(cellAt(*receiving, 5, 2), QStringLiteral("3,2"));
    EXPECT_EQ(pictureAt(*receiving, 3, 2), QStringLiteral("pic"));
    EXPECT_DOUBLE_EQ(receiving->bounds().height(), heights);
    // An index of -1 means the appended table has left the page. The test's own pointer keeps the
    // object alive, so its cells can still be inspected.
    EXPECT_EQ(page.doc.indexOfGraphic(appended.get()), -1);
    // Copies, never the other table's records.
    for (const myTextViewPtr &c : appended->cellHelperArray())
        EXPECT_FALSE(receiving->cellHelperArray().contains(c));
    EXPECT_TRUE(page.doc.hasUnsavedChanges());

    // Growing one table and removing the other must share one undo step. With two steps, a single
    // undo would bring back only half of the earlier page.
    ASSERT_EQ(page.doc.undoManager()->undoCount(), 1);
    page.doc.undoManager()->undo();
    EXPECT_EQ(pageState(page), before);
    // The detached table must come back with its own four rows and original texts, which would
    // fail if the join had renumbered its cells instead of copying them.
    EXPECT_EQ(appended->numOfRows(), 4);
    EXPECT_EQ(cellAt(*appended, 0, 0), QStringLiteral("0,0"));
    page.doc.undoManager()->redo();
    EXPECT_EQ(receiving->numOfRows(), 6);
    EXPECT_EQ(page.doc.indexOfGraphic(appended.get()), -1);
}

// Columns follow the same rule as rows in a vertical join: column c of the appended table lands at
// 2 + c, so its cell (1,2) is found at (1,4).
TEST_F(Fixture, JoinHorizontallySumsColumnsAndWidths)
{
    auto receiving = addTable(page, 2, 2, {100, 100});
    auto appended = addTable(page, 2, 3, {400, 100});
    const double widths = receiving->bounds().width() + appended->bounds().width();
    selectOnly(page, {appended, receiving});
    ASSERT_TRUE(editor.joinTablesHorizontally());
    EXPECT_EQ(receiving->numOfColumns(), 5);
    EXPECT_EQ(cellAt(*receiving, 1, 4), QStringLiteral("1,2"));
    EXPECT_DOUBLE_EQ(receiving->bounds().width(), widths);
    EXPECT_EQ(invariantFault(*receiving), QString());
}

// Three columns against four cannot be stacked. The refusal must come before any change, leaving
// neither a half-joined table nor an empty undo step.
TEST_F(Fixture, JoinOfUnequalTablesAlertsAndChangesNothing)
{
    auto receiving = addTable(page, 2, 3);
    auto appended = addTable(page, 2, 4, {100, 300});
    const QByteArray before = pageState(page);
    selectOnly(page, {appended, receiving});
    EXPECT_FALSE(editor.joinTablesVertically());
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Table columns not the same"));
    EXPECT_EQ(Alert::recorded().first().text,
              QStringLiteral("Only tables with the same number of columns can be joined vertically"));
    EXPECT_EQ(pageState(page), before);
    EXPECT_FALSE(page.doc.undoManager()->canUndo());
}

// Row and column trade places for cells and pictures alike, so what stood at (1,2) in a 2 x 3
// table stands at (2,1) in the 3 x 2 result.
TEST_F(Fixture, TransposeMovesCellsAndPictures)
{
    auto t = addTable(page, 2, 3);
    t->addIntoImageArray(picture(1, 2, QStringLiteral("pic")));
    use(t);
    editor.transformTable();
    EXPECT_EQ(t->numOfRows(), 3);
    EXPECT_EQ(t->numOfColumns(), 2);
    EXPECT_EQ(cellAt(*t, 2, 1), QStringLiteral("1,2"));
    EXPECT_EQ(pictureAt(*t, 2, 1), QStringLiteral("pic"));
    EXPECT_EQ(invariantFault(*t), QString());
}

// Despite their names, the Left and Right commands exchange whole columns, while Up and Down
// exchange whole rows. Pictures travel with the cells of their row.
TEST_F(Fixture, MovesExchangeRowsAndColumnsAndDoNothingAtTheEdges)
{
    auto t = addTable(page, 3, 3);
    t->addIntoImageArray(picture(1, 0, QStringLiteral("a")));
    t->addIntoImageArray(picture(2, 0, QStringLiteral("b")));
    use(t);
    const QByteArray before = pageState(page);
    struct Edge
    {
        int row, column;
        void (TableEditor::*move)();
    };
    // Each touch is at the edge for its own direction but in the middle of the other axis. A
    // command that moved along the wrong axis would therefore find a neighbour to swap with and
    // change the page.
    for (const Edge &e : {Edge{1, 0, &TableEditor::moveTableRowLeft}, Edge{1, 2, &TableEditor::moveTableRowRight},
                          Edge{0, 1, &TableEditor::moveTableRowUp}, Edge{2, 1, &TableEditor::moveTableRowDown}}) {
        touch(cellPoint(*t, e.row, e.column));
        (editor.*e.move)();
        EXPECT_EQ(pageState(page), before) << e.row << "," << e.column;
    }
    // A move refused at the edge must not leave an undo step that does nothing.
    EXPECT_FALSE(page.doc.undoManager()->canUndo());

    // Row 1 trades places with row 2 while row 0 stays. Both rows hold a picture in column 0, so a
    // and b must swap without one of them taking the other's spot for good.
    touch(cellPoint(*t, 1, 1));
    editor.moveTableRowDown();
    EXPECT_EQ(cellAt(*t, 0, 1), QStringLiteral("0,1"));
    EXPECT_EQ(cellAt(*t, 1, 1), QStringLiteral("2,1"));
    EXPECT_EQ(cellAt(*t, 2, 1), QStringLiteral("1,1"));
    EXPECT_EQ(pictureAt(*t, 1, 0), QStringLiteral("b"));
    EXPECT_EQ(pictureAt(*t, 2, 0), QStringLiteral("a"));
    // Columns 0 and 1 swap, which brings the text "0,0" to (0,1). Together with the row move this
    // makes two steps, hence the two undos below.
    touch(cellPoint(*t, 0, 0));
    editor.moveTableRowRight();
    EXPECT_EQ(cellAt(*t, 0, 1), QStringLiteral("0,0"));
    EXPECT_EQ(invariantFault(*t), QString());
    page.doc.undoManager()->undo();
    page.doc.undoManager()->undo();
    EXPECT_EQ(pageState(page), before);
}

// The new row takes the index of the touched one, and old row r becomes r + 1. Pictures in three
// successive rows would show a shift that moved one of them twice or dropped it on another.
TEST_F(Fixture, InsertRowAtTheTopMovesEveryPictureDown)
{
    auto t = addTable(page, 3, 2);
    for (int r = 0; r < 3; ++r)
        t->addIntoImageArray(picture(r, 1));
    use(t);
    const QByteArray before = pageState(page);
    touch(cellPoint(*t, 0, 0));
    editor.insertTableRow();
    EXPECT_EQ(t->numOfRows(), 4);
    EXPECT_EQ(cellAt(*t, 0, 0), QString());
    EXPECT_EQ(cellAt(*t, 1, 0), QStringLiteral("0,0"));
    EXPECT_EQ(cellAt(*t, 3, 1), QStringLiteral("2,1"));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(pictureAt(*t, r + 1, 1), QStringLiteral("image_%1_1").arg(r));
    EXPECT_EQ(pictureAt(*t, 0, 1), QString());
    EXPECT_EQ(invariantFault(*t), QString());
    EXPECT_EQ(page.doc.undoManager()->undoCount(), 1);
    page.doc.undoManager()->undo();
    EXPECT_EQ(pageState(page), before);
}

// The new column goes in before the touched one, even when that is the last. Column 2 becomes the
// empty one, and its former text and picture move to column 3.
TEST_F(Fixture, InsertColumnAtTheLastColumnPutsTheNewOneThere)
{
    auto t = addTable(page, 2, 3);
    t->addIntoImageArray(picture(0, 2));
    use(t);
    touch(cellPoint(*t, 0, 2));
    editor.insertTableColumn();
    EXPECT_EQ(t->numOfColumns(), 4);
    EXPECT_EQ(cellAt(*t, 0, 2), QString());
    EXPECT_EQ(cellAt(*t, 0, 3), QStringLiteral("0,2"));
    EXPECT_EQ(pictureAt(*t, 0, 3), QStringLiteral("image_0_2"));
    EXPECT_EQ(invariantFault(*t), QString());
}

// With row 1 gone, row 2 closes the gap and its picture follows it to (1,0). Three pictures become
// two, since the one in the deleted row goes with it.
TEST_F(Fixture, DeleteRowTakesItsPicturesAndMovesTheRestUp)
{
    auto t = addTable(page, 3, 2);
    for (int r = 0; r < 3; ++r)
        t->addIntoImageArray(picture(r, 0));
    use(t);
    touch(cellPoint(*t, 1, 1));
    ASSERT_TRUE(editor.deleteTableRow());
    EXPECT_EQ(t->numOfRows(), 2);
    EXPECT_EQ(cellAt(*t, 1, 0), QStringLiteral("2,0"));
    EXPECT_EQ(pictureAt(*t, 0, 0), QStringLiteral("image_0_0"));
    EXPECT_EQ(pictureAt(*t, 1, 0), QStringLiteral("image_2_0"));
    EXPECT_EQ(t->imageArray().size(), 2);
    EXPECT_EQ(invariantFault(*t), QString());
}

// A table keeps at least one row and one column. Each refusal returns false and raises an alert,
// so the second one brings the recorded titles to two, and both tables keep their three cells.
TEST_F(Fixture, TheOnlyRowOrColumnIsNotDeleted)
{
    auto t = addTable(page, 1, 3);
    use(t);
    const QByteArray before = pageState(page);
    touch(cellPoint(*t, 0, 1));
    EXPECT_FALSE(editor.deleteTableRow());
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Row Not Deleted")});
    auto narrow = addTable(page, 3, 1, {100, 400});
    use(narrow);
    touch(cellPoint(*narrow, 1, 0));
    EXPECT_FALSE(editor.deleteTableColumn());
    EXPECT_EQ(alerts.titles().size(), 2);
    EXPECT_EQ(invariantFault(*t), QString());
    EXPECT_EQ(invariantFault(*narrow), QString());
    EXPECT_EQ(narrow->cellHelperArray().size(), 3);
    EXPECT_EQ(t->cellHelperArray().size(), 3);
    Q_UNUSED(before);
}

TEST_F(Fixture, CommandsOnTheSpacingBetweenCellsDoNothing)
{
    auto t = addTable(page, 2, 2);
    use(t);
    const QByteArray before = pageState(page);
    // The table starts at (100, 100), so this point lies in no cell and the commands have no row
    // or column to act on.
    touch(QPointF(5, 5));
    editor.insertTableRow();
    editor.moveTableRowDown();
    EXPECT_FALSE(editor.deleteTableColumn());
    EXPECT_EQ(pageState(page), before);
}

TEST_F(Fixture, SameWidthAndSameHeight)
{
    auto t = addTable(page, 4, 3);
    t->setBorderWidth(1);
    t->setPadding(5);
    // The qualified call runs the base class version directly, bypassing any override in SKTTable,
    // to give the frame a size that the cells have not been fitted to.
    t->SKTGraphic::setBounds(QRectF(0, 0, 300, 120));
    use(t);
    editor.updateTableSameWidth();
    // An even third of 300 would be 100; the expected 92 leaves room for the padding of 5 and the
    // border of 1.
    for (const myTextViewPtr &c : t->cellHelperArray())
        EXPECT_EQ(c->width(), 92);
    t->setPadding(2);
    // The frame is set again so that the height case starts from 300 x 120 whatever the width
    // update left. An even quarter of 120 would be 30, and 26 remains after padding and border.
    t->SKTGraphic::setBounds(QRectF(0, 0, 300, 120));
    editor.updateTableSameHeight();
    for (const myTextViewPtr &c : t->cellHelperArray())
        EXPECT_EQ(c->height(), 26);
}

TEST_F(Fixture, RefreshGrowsRowsFirstStyledAfterTheirNeighbours)
{
    auto t = addTable(page, 3, 3);
    for (const myTextViewPtr &c : t->cellHelperArray()) {
        // Each cell gets its own look: (1,2) has colour 101200 and size 15. A new cell's style
        // therefore tells which neighbour it was copied from.
        c->setBackgroundHexColorString(QStringLiteral("10%1%2").arg(c->rowSpot()).arg(c->columnSpot()).leftJustified(6, '0'));
        c->setFontSize(10 + c->rowSpot() * 3 + c->columnSpot());
    }
    use(t);
    const int before = int(t->cellHelperArray().size());
    // Setting the counts makes no cells by itself; the refresh brings the cell list into line with
    // them.
    t->setNumOfRows(4);
    t->setNumOfColumns(4);
    editor.refreshTable();
    const myTextViewList &cells = t->cellHelperArray();
    ASSERT_EQ(cells.size(), 16);
    // New cells are appended after the nine old ones. The added row is filled across the old three
    // columns first, then the added column down all four rows, which makes seven.
    QStringList order;
    for (int i = before; i < cells.size(); ++i)
        order << QStringLiteral("%1,%2").arg(cells.at(i)->rowSpot()).arg(cells.at(i)->columnSpot());
    EXPECT_EQ(order.join(' '), QStringLiteral("3,0 3,1 3,2 0,3 1,3 2,3 3,3"));
    // Cells of a new row take after the cell above, here size 17 from (2,1). Cells of a new column
    // take after the one to their left.
    EXPECT_EQ(t->grabSelectedTableCellHelper(3, 1)->fontSize(), t->grabSelectedTableCellHelper(2, 1)->fontSize());
    EXPECT_EQ(t->grabSelectedTableCellHelper(3, 3)->backgroundHexColorString(),
              t->grabSelectedTableCellHelper(3, 2)->backgroundHexColorString());
    EXPECT_EQ(t->grabSelectedTableCellHelper(3, 3)->fontSize(), t->grabSelectedTableCellHelper(3, 2)->fontSize());
    EXPECT_EQ(t->bounds().size(), QSizeF(t->tableTotalCellWidth(), t->tableTotalCellHeight()));
    EXPECT_EQ(invariantFault(*t), QString());
}

// The picture at (2,2) has no cell in a 2 x 2 grid but stays in the list. The invariant check
// bounds cells, not pictures, so it accepts such a spot.
TEST_F(Fixture, RefreshToASmallerGridKeepsThePictures)
{
    auto t = addTable(page, 3, 3);
    t->addIntoImageArray(picture(2, 2));
    t->addIntoImageArray(picture(0, 0));
    use(t);
    t->setNumOfRows(2);
    t->setNumOfColumns(2);
    editor.refreshTable();
    EXPECT_EQ(t->cellHelperArray().size(), 4);
    EXPECT_EQ(t->imageArray().size(), 2);
    EXPECT_EQ(invariantFault(*t), QString());
}

TEST_F(Fixture, TableDialogSaveRefusesCountsBelowOne)
{
    auto t = addTable(page, 2, 2);
    use(t);
    const QByteArray before = pageState(page);
    // One count below one is enough for a refusal, even with the other valid, and nothing on the
    // page may change.
    TableEditor::TableSettings s;
    s.columns = 0;
    s.rows = 2;
    EXPECT_FALSE(editor.saveTableSettings(s));
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Table Not Changed")});
    EXPECT_EQ(pageState(page), before);
    // A table without cells is left alone by a refresh.
    t->setCellHelperArray({});
    const QRectF bounds = t->bounds();
    editor.refreshTable();
    EXPECT_EQ(t->bounds(), bounds);
    EXPECT_TRUE(t->cellHelperArray().isEmpty());
}

TEST_F(Fixture, TableOfContentsFromTheSitesPages)
{
    auto t = page.inserter.addTableOfContents(QPointF(50, 50));
    use(t);
    // The untitled page gets no row but still counts in the numbering. The second column shows a
    // page's place in this list, so About is numbered 2 although it is in row 1.
    QList<PageTile> tiles = {{QStringLiteral("Home"), QStringLiteral("index.html")},
                             {QString(), QStringLiteral("untitled.html")},
                             {QStringLiteral("About"), QStringLiteral("about.html")}};
    editor.refreshTableOfContents(tiles);
    ASSERT_EQ(t->numOfRows(), 2);
    EXPECT_EQ(t->numOfColumns(), 2);
    EXPECT_EQ(cellAt(*t, 0, 0), QStringLiteral("Home"));
    EXPECT_EQ(cellAt(*t, 0, 1), QStringLiteral("0"));
    EXPECT_EQ(cellAt(*t, 1, 0), QStringLiteral("About"));
    EXPECT_EQ(cellAt(*t, 1, 1), QStringLiteral("2"));
    EXPECT_EQ(t->grabSelectedTableCellHelper(1, 1)->link(), QStringLiteral("about.html"));
    EXPECT_EQ(t->grabSelectedTableCellHelper(0, 0)->link(), QStringLiteral("index.html"));
    EXPECT_EQ(invariantFault(*t), QString());
    // No titled page: one empty row, still a table.
    editor.refreshTableOfContents({{QString(), QStringLiteral("x.html")}});
    EXPECT_EQ(t->numOfRows(), 1);
    EXPECT_EQ(invariantFault(*t), QString());
}

// Stands outside the fixture because the page must be made for a responsive edition, which the
// fixture's default page does not ask for.
TEST(TableRefreshResponsive, ASectionRefreshesToTheSectionWidth)
{
    Page page(QStringLiteral("Brask"));
    ASSERT_TRUE(EditionSettings::shared().responsiveMode);
    TableEditor editor(page.inserter);
    ASSERT_TRUE(page.inserter.dropPaletteItem(QStringLiteral("zib_section4_8"), QPointF(0, 0)));
    auto section = std::dynamic_pointer_cast<SKTTable>(page.graphics().first());
    ASSERT_TRUE(section && section->isSection());
    selectOnly(page, {section});
    ASSERT_TRUE(editor.showSectionEditorFlag());
    section->setNumOfColumns(3);
    editor.refreshTable();
    // The first check ties the width to the setting, and the second pins the result: 1200 + 50 =
    // 1250.
    EXPECT_EQ(section->bounds().width(), EditionSettings::shared().defaultSectionWidth + 50);
    EXPECT_EQ(section->bounds().width(), 1250);
    EXPECT_EQ(section->cellHelperArray().size(), 3);
}
