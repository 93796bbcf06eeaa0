// The listing's grid arithmetic and search filter, without widgets.
#include "window/listing/PageListingLayout.h"

#include <gtest/gtest.h>

using namespace PageListingLayout;

namespace {
// Gives every tile the same size. The default is twice as wide as high, so fitted to a thumbnail
// width of 80 it comes out 40 high.
QList<QSize> squares(int n, QSize size = QSize(200, 100))
{
    return QList<QSize>(n, size);
}
} // namespace

TEST(PageListingLayout, ColumnMajorPlacementAndWidths)
{
    struct Case
    {
        int tiles, width, columns;
        int cw, tw, rows;
        QList<int> columnOfTile;
    };
    // A width under 50 counts as 50 before it is divided by the columns, rounding down: 0 over 2
    // gives 25, 301 over 3 gives 100. The thumbnail takes four fifths of that. Rows are tiles over
    // columns rounded up and tile i goes to column i / rows, so 4 tiles in 3 columns make 2 rows
    // and leave the last column empty.
    const Case cases[] = {
        {5, 200, 2, 100, 80, 3, {0, 0, 0, 1, 1}},
        {6, 300, 3, 100, 80, 2, {0, 0, 1, 1, 2, 2}},
        {3, 30, 1, 50, 40, 3, {0, 0, 0}},
        {4, 301, 3, 100, 80, 2, {0, 0, 1, 1}},
        {1, 0, 2, 25, 20, 1, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiles << " tiles, width " << c.width << ", " << c.columns << " columns");
        const Grid g = layoutTiles(squares(c.tiles), c.width, c.columns, {});
        EXPECT_EQ(g.columnWidth, c.cw);
        EXPECT_EQ(g.thumbnailWidth, c.tw);
        EXPECT_EQ(g.rows, c.rows);
        ASSERT_EQ(g.cells.size(), c.tiles);
        for (int i = 0; i < c.tiles; ++i) {
            EXPECT_EQ(g.cells[i].column, c.columnOfTile[i]) << "tile " << i;
            EXPECT_EQ(g.cells[i].cellFrame.x(), c.columnOfTile[i] * c.cw);
        }
    }
}

TEST(PageListingLayout, CellsStackTheirLabelsAndRowsDownTheColumn)
{
    // Width 200, 2 columns: CW 100, TW 80; a 200 x 100 image fits as 80 x 40.
    Grid g = layoutTiles(squares(3), 200, 2, {});
    // Tile and label frames count from the cell's own corner, the cell frame from the listing's.
    // The cell's height is the 5 above the image, 40 of image and three labels of 18: 99.
    const Cell &first = g.cells[0];
    EXPECT_EQ(first.tileFrame, QRect(10, 5, 80, 40));
    EXPECT_EQ(first.titleFrame, QRect(0, 45, 100, 18));
    EXPECT_EQ(first.nameFrame, QRect(0, 63, 100, 18));
    EXPECT_EQ(first.timeFrame, QRect(0, 81, 100, 18));
    EXPECT_EQ(first.cellFrame, QRect(0, 10, 100, 99));
    // The next tile of column 0 starts 5 points under the first cell.
    EXPECT_EQ(g.cells[1].cellFrame.y(), 10 + 99 + 5);
    EXPECT_EQ(g.cells[2].cellFrame.topLeft(), QPoint(100, 10));
    EXPECT_EQ(g.bottom, 10 + 2 * (99 + 5));

    // Hidden labels take no height: the ones below move up.
    LabelHeights noTitleNoTime;
    noTitleNoTime.title = 0;
    noTitleNoTime.time = 0;
    // The image keeps its proportions, so 80 high means 40 wide, centred at (100 - 40) / 2 = 30.
    // With one label left the cell is 5 + 80 + 18 = 103 high.
    g = layoutTiles(squares(1, QSize(50, 100)), 200, 2, noTitleNoTime);
    EXPECT_EQ(g.cells[0].tileFrame, QRect(30, 5, 40, 80)); // portrait: height 80
    EXPECT_EQ(g.cells[0].titleFrame.size(), QSize(0, 0));
    EXPECT_EQ(g.cells[0].nameFrame, QRect(0, 85, 100, 18));
    EXPECT_EQ(g.cells[0].cellFrame.height(), 103);

    // No thumbnail: a TW x TW square; no tiles: no cells, no height.
    EXPECT_EQ(layoutTiles({QSize()}, 100, 1, {}).cells[0].tileFrame, QRect(10, 5, 80, 80));
    EXPECT_TRUE(layoutTiles({}, 300, 3, {}).cells.isEmpty());
    EXPECT_EQ(layoutTiles({}, 300, 3, {}).bottom, 0);
}

TEST(PageListingLayout, ColumnsComeFromTheUserThenTheEdition)
{
    // The first argument is the user's choice, where 0 means none was made.
    EXPECT_EQ(resolveColumns(2, 3), 2);
    EXPECT_EQ(resolveColumns(0, 3), 3);
    EXPECT_EQ(resolveColumns(0, 0), 1);
}

TEST(PageListingLayout, SearchIgnoresCaseAndDiacritics)
{
    const QList<QString> texts = {QStringLiteral("Café index.varudid"), QStringLiteral("About about.varudid"),
                                  QStringLiteral("CAFÉ NOIR noir.varudid"), QStringLiteral("Ångström a.varudid")};
    // The result holds positions in the list, in rising order, not the texts themselves.
    EXPECT_EQ(filter(texts, QStringLiteral("cafe")), QList<int>({0, 2}));
    EXPECT_EQ(filter(texts, QStringLiteral("CAFÉ")), QList<int>({0, 2}));
    EXPECT_EQ(filter(texts, QStringLiteral("angst")), QList<int>({3}));
    EXPECT_EQ(filter(texts, QStringLiteral("about.var")), QList<int>({1}));
    EXPECT_EQ(filter(texts, QString()), QList<int>({0, 1, 2, 3}));
    EXPECT_TRUE(filter(texts, QStringLiteral("xyz")).isEmpty());
}
