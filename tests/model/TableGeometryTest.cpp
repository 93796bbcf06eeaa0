// Cell rectangles, totals, resizing and spot queries of tables.
#include "TableTestSupport.h"

#include <cmath>

using namespace tabletest;

namespace {

// One spacing and border setting with the positions it must give. The expected numbers are spelled
// out as sums where the cases are listed, so each part of the formula can be followed.
struct RectCase
{
    const char *name;
    int padding;
    int borderWidth;
    const char *gridType;
    int cell01x;     // x of the cell at (0, 1)
    int cell10y;     // y of the cell at (1, 0)
    int totalWidth;  // without the box values
};

class TableCellRectTest : public TableEditionTest, public ::testing::WithParamInterface<RectCase>
{
};

TEST_P(TableCellRectTest, PaddingsAndBordersWithColumnWidths)
{
    const RectCase &k = GetParam();
    GridOptions o;
    o.widths = {100, 50};
    o.heights = {30, 20};
    o.padding = k.padding;
    o.borderWidth = k.borderWidth;
    o.borderStyle = QStringLiteral("solid");
    o.gridType = QString::fromLatin1(k.gridType);
    auto t = makeGrid(o);
    // The fractions show where the rounding happens: padding and border are added to the origin
    // before it is cut. With a border of 2 that gives int(12.7) = 12 and int(22.9) = 22.
    t->setNoPaddingNoMarginRect(QRectF(10.7, 20.9, 300, 200));
    t->setBorderWidth(k.borderWidth);

    const QRect c01 = t->grabSelectedCellRect(0, 1);
    EXPECT_EQ(c01.x(), k.cell01x);
    EXPECT_EQ(c01.width(), 50);
    EXPECT_EQ(t->grabSelectedCellRect(1, 0).y(), k.cell10y);
    EXPECT_EQ(t->tableTotalCellWidth(), k.totalWidth);

    // The box values are added once, truncated.
    t->setLeftPaddingInPx(1.5f);
    t->setRightMarginInPx(2.7f);
    // The sum is truncated, not each value: 1.5 + 2.7 = 4.2 adds 4, whereas cutting them one by
    // one would add only 3.
    EXPECT_EQ(t->tableTotalCellWidth(), k.totalWidth + 4);
}

// In numbers: the shared border puts the second column at 12 + 100 + 2 = 114 and totals 156, with
// three border lines for two columns. Spacing puts it at 17 + 100 + 5 + 4 = 126 and totals 173.
// The section starts it at 116 but still totals 156.
INSTANTIATE_TEST_SUITE_P(
    Table, TableCellRectTest,
    ::testing::Values(
        // No spacing: neighbours share one border line.
        RectCase{"shared_border", 0, 2, "table", int(10.7 + 2) + 100 + 2, int(20.9 + 2) + 30 + 2, 2 * 3 + 150},
        // Spacing: every cell has its own border on both sides.
        RectCase{"spacing", 5, 2, "table", int(10.7 + 5 + 2) + 100 + 5 + 4, int(20.9 + 5 + 2) + 30 + 5 + 4,
                 5 * 3 + 2 * 2 * 2 + 150},
        // A section counts the border twice between cells, but not in its total.
        RectCase{"section_double_border", 0, 2, "section", int(10.7 + 2) + 100 + 4, int(20.9 + 2) + 30 + 4, 2 * 3 + 150},
        RectCase{"no_border", 0, 0, "table", 10 + 100, 20 + 30, 150}),
    [](const auto &info) { return std::string(info.param.name); });

// The table is told its column and row counts but gets no cells, a state in which every query must
// still answer. Note that the column count comes as a string and the row count as a number.
TEST_F(TableEditionTest, TableWithoutCellsAnswersEmpty)
{
    auto t = modeltest::make<SKTTable>({{QStringLiteral("numOfColumns"), QStringLiteral("3")},
                                        {QStringLiteral("numOfRows"), 2}});
    EXPECT_EQ(t->gridType(), QStringLiteral("table"));
    t->setBorderWidth(1);
    t->setLeftMarginInPx(3.0f);
    // Three columns have four border lines of one point, and the left margin adds 3, so the total
    // is 7 although no cell adds a width.
    EXPECT_EQ(t->tableTotalCellWidth(), 1 * 4 + 3);
    EXPECT_EQ(t->grabRowSpot(5, 5), SKTNone);
    EXPECT_EQ(t->grabSelectedCellRect(1, 1).size(), QSize(0, 0));
    EXPECT_EQ(t->grabColumnWidth(2), 0);
}

// With every cell fixed in both directions nothing can take up the extra space. The requested 999
// x 777 is therefore dropped and the bounds fall back to the totals of the cells.
TEST_F(TableEditionTest, FixedWidthAndHeightResizeToTheCells)
{
    GridOptions o;
    o.widths = {100, 50};
    o.heights = {30};
    auto t = makeGrid(o);
    for (const auto &c : t->cellHelperArray()) {
        c->setFixedWidthFlag(1);
        c->setFixedHeightFlag(1);
    }
    t->setBounds(QRectF(10, 10, 999, 777));
    EXPECT_EQ(t->bounds().width(), t->tableTotalCellWidth());
    EXPECT_EQ(t->bounds().height(), t->tableTotalCellHeight());
    EXPECT_EQ(t->grabColumnWidth(0), 100);
}

// The space to spread is the difference between the new bounds and the sum of the cells, divided
// by the number of columns that are not fixed.
TEST_F(TableEditionTest, ResizeSpreadsOverNonFixedColumnsAndShrinksOnlyWideCells)
{
    GridOptions o;
    o.widths = {20, 25, 60};
    o.heights = {30};
    auto t = makeGrid(o);
    t->grabSelectedTableCellHelper(0, 2)->setFixedWidthFlag(1);
    // Two free columns, 20 points too wide: each is asked to give 10.
    t->setBoundsWithoutHandle(QRectF(10, 10, 105 - 20, 30));
    // The bounds already have this size, so the change must come from comparing them with the
    // cells: 105 against 85. Since the first column keeps its 20, the columns end at 20 + 15 + 60
    // = 95 while the bounds stay at 85.
    t->setBounds(QRectF(10, 10, 85, 30));
    EXPECT_EQ(t->grabColumnWidth(0), 20); // not above 20: kept
    EXPECT_EQ(t->grabColumnWidth(1), 15);
    EXPECT_EQ(t->grabColumnWidth(2), 60); // fixed
    EXPECT_EQ(t->bounds().width(), 85);

    // Growing: the division remainder goes to no cell.
    t->setBoundsWithoutHandle(QRectF(10, 10, 100, 30));
    // The cells now add up to 95, so 5 points are left for two free columns. Integer division
    // gives each 2, and the columns end at 99.
    t->setBounds(QRectF(10, 10, 100, 30));
    EXPECT_EQ(t->grabColumnWidth(0), 20 + 2);
    EXPECT_EQ(t->grabColumnWidth(1), 15 + 2);
}

// Covers one cell, no cell, and a column count ahead of the cells. A single column is the delicate
// case for any average that divides by one less than the count.
TEST_F(TableEditionTest, AveragesNeverDivideByZero)
{
    GridOptions one;
    one.widths = {80};
    one.heights = {40};
    auto single = makeGrid(one);
    EXPECT_FLOAT_EQ(single->averageColumnWidth(), 80.0f);
    EXPECT_FLOAT_EQ(single->averageRowHeight(), 40.0f);
    EXPECT_TRUE(std::isfinite(single->averageColumnWidth()));

    auto empty = modeltest::make<SKTTable>();
    EXPECT_FLOAT_EQ(empty->averageColumnWidth(), 0.0f);

    // Asked after a third column was counted but before its cells exist.
    GridOptions three;
    three.widths = {100, 100};
    auto t = makeGrid(three);
    // The count says 3 while the cells still add up to 200. Dividing by the count would give about
    // 67; the average must remain that of the two columns present.
    t->setNumOfColumns(3);
    EXPECT_FLOAT_EQ(t->averageColumnWidth(), 100.0f);
}

TEST_F(TableEditionTest, SpotQueriesAndPointsInNoCell)
{
    GridOptions o;
    o.widths = {100, 50};
    o.heights = {30, 20};
    auto t = makeGrid(o); // cells at x 10 and 110, y 10 and 40
    EXPECT_EQ(t->grabRowSpot(10, 10), 0);
    EXPECT_EQ(t->grabColumnSpot(115, 45), 1);
    EXPECT_EQ(t->grabRowSpot(115, 45), 1);
    // The right and bottom edges belong to the next cell or to none.
    EXPECT_EQ(t->grabColumnSpot(110, 12), 1);
    // The columns cover 10 up to but not including 160, and the rows 10 up to but not including
    // 60, so both of these points are just past the grid.
    EXPECT_EQ(t->grabColumnSpot(160, 12), SKTNone);
    EXPECT_EQ(t->grabRowSpot(20, 60), SKTNone);

    // Answers how many cells there are from the touched one to the end, itself included, counted
    // row by row. The point lies in (0, 1), the second of four, so three are left.
    EXPECT_EQ(t->grabMaxNumToAdd(QPointF(115.9, 12.2)), 4 - 1);
    EXPECT_EQ(t->grabMaxNumToAdd(QPointF(10, 10)), 4);
    // No cell under the point: nothing may be placed from there.
    EXPECT_EQ(t->grabMaxNumToAdd(QPointF(400, 400)), 0);

    EXPECT_EQ(t->grabNextSpot(0, 0), QPoint(0, 1));
    // The spot is a QPoint with the row in x and the column in y. After the last cell it names row
    // 2, which does not exist yet, so callers must not take the answer as an existing cell.
    EXPECT_EQ(t->grabNextSpot(1, 1), QPoint(2, 0));
}

// The cell at (1, 1) is given sizes of its own and must lose them: its width and fixed flag come
// from (0, 1), the top of its column, and its height from (1, 0), the start of its row.
TEST_F(TableEditionTest, AlignCellsCopiesFirstRowAndColumn)
{
    GridOptions o;
    o.widths = {100, 50};
    o.heights = {30, 20};
    auto t = makeGrid(o);
    auto c11 = t->grabSelectedTableCellHelper(1, 1);
    c11->setWidth(7);
    c11->setHeight(9);
    t->grabSelectedTableCellHelper(0, 1)->setFixedWidthFlag(1);
    t->alignCells();
    EXPECT_EQ(c11->width(), 50);
    EXPECT_EQ(c11->height(), 20);
    EXPECT_EQ(c11->fixedWidthFlag(), 1);
}

// sectionStepperAt answers 1 for the upper square, 2 for the lower and 0 for neither. The table
// and the section share all options but the grid type, so the same points can be asked of both.
TEST_F(TableEditionTest, SectionMoveSquaresActOnSectionsOnly)
{
    GridOptions o;
    o.widths = {200};
    o.heights = {100};
    auto table = makeGrid(o);
    o.gridType = QStringLiteral("section");
    auto section = makeGrid(o);
    const QRectF b = section->bounds();
    const QPointF topRight(b.right() - 5, b.top() + 5);
    const QPointF bottomRight(b.right() - 5, b.bottom() - 5);
    const QPointF middle(b.center());

    EXPECT_EQ(section->sectionStepperAt(topRight), 1);
    EXPECT_EQ(section->sectionStepperAt(bottomRight), 2);
    EXPECT_EQ(section->sectionStepperAt(middle), 0);
    // The squares are painted on sections only, so nothing hides in a table's corners.
    EXPECT_TRUE(table->clickedOnTopButton(topRight));
    // clickedOnTopButton has just accepted this point by position alone, so the zero here can come
    // only from the grid type. Code that handles touches has to ask sectionStepperAt to keep the
    // two apart.
    EXPECT_EQ(table->sectionStepperAt(topRight), 0);
    EXPECT_EQ(table->sectionStepperAt(bottomRight), 0);
    // The right edge is outside the square.
    EXPECT_EQ(section->sectionStepperAt(QPointF(b.right(), b.top() + 5)), 0);
}

TEST_F(TableEditionTest, DuplicateNeverSharesCellsOrImages)
{
    GridOptions o;
    o.widths = {100, 50};
    auto original = makeGrid(o);
    original->grabSelectedTableCellHelper(0, 0)->setText(QStringLiteral("Home"));
    auto image = TransformView::initWithFrame(QRectF());
    image->setRowSpot(0);
    image->setColumnSpot(1);
    image->setImageName(QStringLiteral("image3"));
    original->addIntoImageArray(image);

    // The copy is built from the property map of the original. The cells and images in it are held
    // by pointer, so the new table has to make its own or each edit below would show up in both.
    auto copy = modeltest::make<SKTTable>(original->properties());
    ASSERT_EQ(copy->cellHelperArray().size(), 2);
    auto copiedCell = copy->grabSelectedTableCellHelper(0, 0);
    EXPECT_EQ(copiedCell->text(), QStringLiteral("Home"));
    copiedCell->setText(QStringLiteral("Start"));
    copiedCell->setWidth(12);
    copy->grabSelectedImageAtSpot(0, 1)->setImageName(QStringLiteral("image9"));
    // Writes straight into the text storage, past setText, because a shared document would carry
    // this change to the original even where the records themselves are separate.
    copy->grabSelectedTableCellHelper(0, 1)->textStorage()->setPlainText(QStringLiteral("x"));

    auto originalCell = original->grabSelectedTableCellHelper(0, 0);
    EXPECT_EQ(originalCell->text(), QStringLiteral("Home"));
    EXPECT_EQ(originalCell->width(), 100);
    EXPECT_NE(originalCell->textStorage(), copiedCell->textStorage());
    EXPECT_EQ(original->grabSelectedImageAtSpot(0, 1)->imageName(), QStringLiteral("image3"));
    EXPECT_TRUE(original->grabSelectedTableCellHelper(0, 1)->textStorage()->isEmpty());
}

// Later code relies on these starting values. The image's row and column start at 0, so a fresh
// image points at the first cell until its spot is set.
TEST(TableRecords, FreshRecordsHoldZeroes)
{
    auto cell = myTextView::initWithFrame(QRectF(1, 2, 30, 40));
    EXPECT_EQ(cell->colorString(), QStringLiteral(""));
    EXPECT_FALSE(cell->colorString().isNull());
    EXPECT_FALSE(cell->textColorString().isNull());
    EXPECT_EQ(cell->groupNumber(), 0);
    EXPECT_EQ(cell->tableNumber(), 0);
    EXPECT_EQ(cell->sectionNumber(), 0);
    EXPECT_DOUBLE_EQ(cell->alphaValue(), 1.0);
    EXPECT_EQ(cell->textView().string(), QStringLiteral(""));
    EXPECT_EQ(cell->textView().frame(), QRectF(1, 2, 30, 40));
    // No text storage until one is given; the inner view's text does not make one.
    EXPECT_EQ(cell->textStorage(), nullptr);
    cell->textView().setString(QStringLiteral("abc"));
    EXPECT_EQ(cell->textStorage(), nullptr);
    // Moves the inner text view and the cover to the given rectangle, while the record's own frame
    // stays where it was created.
    cell->drawRect(QRectF(5, 6, 7, 8));
    EXPECT_EQ(cell->textView().frame(), QRectF(5, 6, 7, 8));
    EXPECT_EQ(cell->coverViewFrame(), QRectF(5, 6, 7, 8));
    EXPECT_EQ(cell->frame(), QRectF(1, 2, 30, 40));

    auto image = TransformView::initWithFrame(QRectF());
    EXPECT_EQ(image->slideShowNumber(), 0);
    EXPECT_EQ(image->tableNumber(), 0);
    EXPECT_EQ(image->galleryNumber(), 0);
    EXPECT_EQ(image->rowSpot(), 0);
    EXPECT_EQ(image->columnSpot(), 0);
    EXPECT_TRUE(image->imageName().isNull());
}

// Sends a cell through its plain map and back. The border, the inner view's font and the text must
// survive, and the restored cell must own a text storage separate from the source's.
TEST(TableRecords, PlainFormKeepsInnerViewAndText)
{
    auto cell = myTextView::initWithFrame(QRectF());
    cell->setText(QStringLiteral("Line"));
    cell->setBorderLine(QStringLiteral("dotted"));
    cell->setBorderColor(QColor(10, 20, 30));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(13);
    cell->textView().setFont(f);
    auto back = myTextView::fromVariantMap(cell->toVariantMap());
    EXPECT_EQ(back->text(), QStringLiteral("Line"));
    EXPECT_EQ(back->borderLine(), QStringLiteral("dotted"));
    EXPECT_EQ(back->borderColor(), QColor(10, 20, 30));
    EXPECT_EQ(back->textView().font().pointSizeF(), 13);
    ASSERT_NE(back->textStorage(), nullptr);
    EXPECT_NE(back->textStorage(), cell->textStorage());
}

} // namespace
