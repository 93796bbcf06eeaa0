// Sizing the design canvas and the sheet layout from a print stock.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "edition/PrintStockCatalogue.h"

#include <gtest/gtest.h>

namespace {

constexpr float kPx = 0.01f; // preview pixel tolerance for float sums

// Each test gets a fresh fixture, hence a default geometry and canvas, while the settings and the
// catalogue are shared by the whole process. Tests set the geometry's inputs, such as bleed and
// rotation, call resetCanvas and then read both the canvas and the geometry.
class PrintCanvasGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared settings outlive a test, so they are cleared first; an edition or a selected
        // stock left by an earlier test would otherwise change the results. The edition chosen
        // here is one whose thumbnail width follows the stock.
        EditionSettings::shared().reset();
        EditionSettings::shared().selectEdition(QStringLiteral("Postrel Pro"));
        DataCentre::loadPrintLabels();
    }
    static std::shared_ptr<LabelHelper> at(int position)
    {
        // Positions count from 1 as in the catalogue's list, while the list itself is indexed from
        // 0.
        return PrintStockCatalogue::shared().at(position - 1);
    }
    static EditionSettings &settings() { return EditionSettings::shared(); }
    PrintGeometry &geometry() { return m_geometry; }
    // The canvas `row` gives the page of m_geometry; no row leaves it.
    void resetCanvas(const std::shared_ptr<LabelHelper> &row)
    {
        if (row)
            m_canvas = DataCentre::printCanvasFor(*row, m_geometry);
    }
    int canvasWidth() const { return m_canvas.size.width(); }
    float zoom() const { return m_canvas.zoomFactor; }
    // The page's thumbnail width: the stock's, else the edition's.
    int thumbnailWidth() const { return m_canvas.thumbnailWidth > 0 ? m_canvas.thumbnailWidth : settings().thumbnailWidth; }
    PrintGeometry m_geometry;
    PrintCanvas m_canvas;

    void expectCanvas(int width, int height) const { EXPECT_EQ(m_canvas.size, QSize(width, height)); }
};

} // namespace

TEST_F(PrintCanvasGeometryTest, NoRowChangesNothing)
{
    // A real stock goes first so that there is a known state to keep: 1575 x 600 with its own
    // layout.
    resetCanvas(at(15));
    const PrintGeometry before = geometry();
    resetCanvas(nullptr);
    expectCanvas(1575, 600);
    EXPECT_EQ(thumbnailWidth(), 1575);
    EXPECT_FLOAT_EQ(zoom(), 0.4f);
    EXPECT_EQ(geometry().printRowsPerSheet, before.printRowsPerSheet);
    EXPECT_EQ(geometry().printSheetWidthPx, before.printSheetWidthPx);
    EXPECT_EQ(geometry().printGridHeightPx, before.printGridHeightPx);
}

TEST_F(PrintCanvasGeometryTest, BusinessCardTenPerLetterSheet)
{
    settings().selectedPrintStock = QStringLiteral("something else");
    resetCanvas(at(5));
    // The canvas is 3.5 x 2 in at 300 px/in. Its width of 1050 lies in the 901 to 1100 step, which
    // gives zoom 0.7.
    expectCanvas(1050, 600);
    EXPECT_EQ(thumbnailWidth(), 1050);
    EXPECT_FLOAT_EQ(zoom(), 0.7f);
    // Applying a stock does not select it.
    EXPECT_EQ(settings().selectedPrintStock, "something else");

    const PrintGeometry &g = geometry();
    EXPECT_EQ(g.printColumnsPerSheet, 2);
    EXPECT_EQ(g.printRowsPerSheet, 5);
    EXPECT_FLOAT_EQ(g.printLabelWidthInch, 3.5f);
    EXPECT_FLOAT_EQ(g.printLabelHeightInch, 2.0f);
    EXPECT_FLOAT_EQ(g.printColumnSpacingInch, 0.0f);
    EXPECT_FLOAT_EQ(g.printRowSpacingInch, 0.0f);
    EXPECT_FLOAT_EQ(g.printTopMarginInch, 0.5f);
    EXPECT_FLOAT_EQ(g.printBottomMarginInch, 0.5f);
    EXPECT_FLOAT_EQ(g.printLeftMarginInch, 0.75f);
    EXPECT_FLOAT_EQ(g.printRightMarginInch, 0.75f);
    // The grid is the spots plus the gaps between them: 2 x 3.5 in x 144 = 1008, and 5 x 2 in x
    // 144 = 1440. The sheet adds both margins: 1008 + 2 x 0.75 x 144 = 1224.
    EXPECT_FLOAT_EQ(g.printGridWidthPx, 1008.0f);
    EXPECT_FLOAT_EQ(g.printGridHeightPx, 1440.0f);
    EXPECT_FLOAT_EQ(g.printSheetWidthPx, 1224.0f);  // 8.5 in at 144 px/in
    EXPECT_FLOAT_EQ(g.printSheetHeightPx, 1584.0f); // 11 in
    EXPECT_EQ(g.printCanvasRotation, 0);
}

TEST_F(PrintCanvasGeometryTest, BleedGrowsCanvasAndSpotsButNotTheSheet)
{
    // The flag must be set before the canvas is made, since it is read during that call.
    geometry().printBleedFlag = true;
    resetCanvas(at(5));
    expectCanvas(1086, 636); // 36 preview pixels, not a quarter inch at 300 px/in
    // The thumbnail goes by the stock's own width and takes no part in the bleed.
    EXPECT_EQ(thumbnailWidth(), 1050);
    EXPECT_FLOAT_EQ(zoom(), 0.7f);

    const PrintGeometry &g = geometry();
    // Each spot grows by 0.125 in on every side. To keep the spot centres in place, the gaps
    // shrink by 0.25 in and the outer margins by 0.125 in.
    EXPECT_FLOAT_EQ(g.printLabelWidthInch, 3.75f);
    EXPECT_FLOAT_EQ(g.printLabelHeightInch, 2.25f);
    EXPECT_FLOAT_EQ(g.printColumnSpacingInch, -0.25f); // neighbours overlap
    EXPECT_FLOAT_EQ(g.printRowSpacingInch, -0.25f);
    EXPECT_FLOAT_EQ(g.printTopMarginInch, 0.375f);
    EXPECT_FLOAT_EQ(g.printBottomMarginInch, 0.375f);
    EXPECT_FLOAT_EQ(g.printLeftMarginInch, 0.625f);
    EXPECT_FLOAT_EQ(g.printRightMarginInch, 0.625f);
    // Two spots of 3.75 in make 1080 px, less one overlap of 36 px: 1044. Adding margins of 2 x
    // 0.625 in, 180 px, brings back the unbled sheet width of 1224. Down the sheet, 1620 less four
    // overlaps gives 1476.
    EXPECT_FLOAT_EQ(g.printGridWidthPx, 1044.0f);
    EXPECT_FLOAT_EQ(g.printGridHeightPx, 1476.0f);
    EXPECT_FLOAT_EQ(g.printSheetWidthPx, 1224.0f);
    EXPECT_FLOAT_EQ(g.printSheetHeightPx, 1584.0f);
    EXPECT_TRUE(g.printBleedFlag);
}

TEST_F(PrintCanvasGeometryTest, SheetSizeIsTheSameWithAndWithoutBleedForEveryStock)
{
    for (const auto &row : PrintStockCatalogue::shared()) {
        SCOPED_TRACE(row->printDescription.toStdString());
        // The geometry starts afresh for each stock and again for the bleed pass, because a
        // portrait stock leaves its rotation of 90 behind and would turn the stocks after it.
        geometry() = PrintGeometry{};
        resetCanvas(row);
        const float width = geometry().printSheetWidthPx;
        const float height = geometry().printSheetHeightPx;
        const int unbled = canvasWidth();
        geometry() = PrintGeometry{};
        geometry().printBleedFlag = true;
        resetCanvas(row);
        EXPECT_NEAR(geometry().printSheetWidthPx, width, 0.05f);
        EXPECT_NEAR(geometry().printSheetHeightPx, height, 0.05f);
        // The growth of 36 px holds for turned stocks too, as bleed adds the same amount to both
        // sides.
        EXPECT_EQ(canvasWidth(), unbled + 36);
    }
}

TEST_F(PrintCanvasGeometryTest, PortraitStockTurnsTheCanvasAndTheTurnSticks)
{
    // This stock has a canvas of 1050 x 600 and a turn of 90 degrees, so the sides are swapped and
    // the turn is stored in the geometry. Zoom uses the turned width of 600.
    resetCanvas(at(7));
    expectCanvas(600, 1050);
    EXPECT_EQ(geometry().printCanvasRotation, 90);
    EXPECT_FLOAT_EQ(zoom(), 1.0f);
    EXPECT_EQ(thumbnailWidth(), 1050); // unturned
    // The spot and the sheet keep the stock's orientation.
    EXPECT_FLOAT_EQ(geometry().printLabelWidthInch, 3.5f);
    EXPECT_FLOAT_EQ(geometry().printLabelHeightInch, 2.0f);
    EXPECT_EQ(geometry().printColumnsPerSheet, 2);
    EXPECT_EQ(geometry().printRowsPerSheet, 5);
    EXPECT_FLOAT_EQ(geometry().printSheetWidthPx, 1224.0f);
    EXPECT_FLOAT_EQ(geometry().printSheetHeightPx, 1584.0f);

    // A landscape stock applied afterwards is turned too.
    resetCanvas(at(5));
    expectCanvas(600, 1050);
    EXPECT_EQ(geometry().printCanvasRotation, 90);

    // Turning back to 0 on the portrait stock: the stock turns it again.
    geometry().printCanvasRotation = 0;
    resetCanvas(at(7));
    expectCanvas(600, 1050);
    EXPECT_EQ(geometry().printCanvasRotation, 90);

    // Turning back to 0 on the landscape stock.
    geometry().printCanvasRotation = 0;
    resetCanvas(at(5));
    expectCanvas(1050, 600);
    EXPECT_EQ(geometry().printCanvasRotation, 0);

    // A turned canvas with bleed swaps the grown sides.
    geometry().printBleedFlag = true;
    resetCanvas(at(8));
    // 1050 x 600 grows to 1086 x 636 and is then swapped. The thumbnail still ignores both steps.
    expectCanvas(636, 1086);
    EXPECT_EQ(thumbnailWidth(), 1050);
}

TEST_F(PrintCanvasGeometryTest, RotationAskedForTurnsAnyStock)
{
    // Stock 15 asks for no turn itself, so this 90 comes from the geometry alone.
    geometry().printCanvasRotation = 90;
    resetCanvas(at(15));
    expectCanvas(600, 1575);
    EXPECT_FLOAT_EQ(zoom(), 1.0f);
    EXPECT_EQ(thumbnailWidth(), 1575);
    EXPECT_EQ(geometry().printCanvasRotation, 90);
}

TEST_F(PrintCanvasGeometryTest, ZoomFollowsTheCanvasWidth)
{
    struct Case { int width; float zoom; };
    // The pairs sit on both sides of each step, as the upper limits are inclusive: 700 still gives
    // 1.0 and 701 gives 0.9. The last width, 3414, is the longest canvas side in the catalogue.
    const Case cases[] = {
        {1, 1.0f},    {700, 1.0f},  {701, 0.9f},  {800, 0.9f},  {801, 0.8f},
        {900, 0.8f},  {901, 0.7f},  {1100, 0.7f}, {1101, 0.6f}, {1200, 0.6f},
        {1201, 0.5f}, {1500, 0.5f}, {1501, 0.4f}, {2000, 0.4f}, {2001, 0.3f},
        {3414, 0.3f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        // A made-up row of one spot lets the width be set freely. The height stays at 100 so that
        // only the width varies.
        auto row = std::make_shared<LabelHelper>();
        row->printNumOfRowsPerSheet = 1;
        row->printNumOfColumnsPerSheet = 1;
        row->canvasWidth = c.width;
        row->canvasHeight = 100;
        resetCanvas(row);
        EXPECT_EQ(canvasWidth(), c.width);
        EXPECT_FLOAT_EQ(zoom(), c.zoom);
    }

    // The zoom goes by the canvas as turned and grown by bleed.
    resetCanvas(at(130)); // 684 x 297 envelope
    EXPECT_FLOAT_EQ(zoom(), 1.0f);
    geometry().printBleedFlag = true;
    resetCanvas(at(130)); // 720 wide
    EXPECT_FLOAT_EQ(zoom(), 0.9f);
    // Bleed and rotation stay in the geometry between calls, so each is put back before the next
    // case.
    geometry().printBleedFlag = false;
    geometry().printCanvasRotation = 90;
    resetCanvas(at(33)); // 2550 x 3300 turned: 3300 wide
    EXPECT_FLOAT_EQ(zoom(), 0.3f);
    geometry().printCanvasRotation = 0;
    // Its unturned width of 1050 would give 0.7; 1.0 shows that the turned width counts.
    resetCanvas(at(7)); // turned: 600 wide
    EXPECT_FLOAT_EQ(zoom(), 1.0f);
}

TEST_F(PrintCanvasGeometryTest, ThreeEditionsKeepTheirThumbnailWidth)
{
    // For these editions the thumbnail stays at the 400 set below, although stock 1 would give
    // 1800. Canvas size is not affected.
    const char *keeping[] = {"Pelorin Rivuz Iruda Zur", "RI Ruvuzozu Dide Rarovadu",
                             "Tolvane dOrov Uvuvozozi"};
    for (const char *edition : keeping) {
        SCOPED_TRACE(edition);
        settings().selectEdition(QString::fromLatin1(edition));
        settings().thumbnailWidth = 400;
        resetCanvas(at(1));
        EXPECT_EQ(thumbnailWidth(), 400);
        expectCanvas(1800, 1200); // the rest still follows the stock
    }
    // The edition name must match exactly: the third entry differs from a keeping name only in its
    // capitals and follows the stock, as does an empty name.
    const char *following[] = {"Tolvane Envelope Designer", "Pennoc Ambrel",
                               "tolvane dorov uvuvozozi", ""};
    for (const char *edition : following) {
        SCOPED_TRACE(edition);
        settings().selectEdition(QString::fromLatin1(edition));
        settings().thumbnailWidth = 400;
        resetCanvas(at(1));
        EXPECT_EQ(thumbnailWidth(), 1800);
    }
}

TEST_F(PrintCanvasGeometryTest, SheetLayoutOfLabelStocks)
{
    // Worked out by hand at 144 px/in from the stocks' spots, gaps and margins.
    struct Case
    {
        int position;
        float gridWidth, gridHeight, sheetWidth, sheetHeight;
        int canvasWidth, canvasHeight;
        float zoom;
    };
    // Row 15 as an example: 3 x 2.625 in and two gaps of 0.122047 in give 1134 + 35.149536 =
    // 1169.149536 px; two margins of 0.188976 in add 54.425088. The sheet is this sum and not the
    // nominal paper size, so the height of row 65 comes to 1577.2 and not 1584.
    const Case cases[] = {
        // 3 x 10 of 2.625 x 1 in, column gap 0.122047, margins 0.5 / 0.188976
        {15, 1169.149536f, 1440.0f, 1223.574624f, 1584.0f, 1575, 600, 0.4f},
        // 4 x 6 round of 1.625984 in, gaps 0.374016 / 0.03937, margins 0.5 / 0.437008
        {65, 1098.141696f, 1433.196576f, 1224.0f, 1577.196576f, 487, 487, 1.0f},
        // 2 x 4 cards of 3.34646 x 2.12598 in on A4, gaps 0.23622, margins 1.240157 / 0.669291
        {13, 997.79616f, 1326.61152f, 1190.551968f, 1683.776736f, 1003, 637, 0.7f},
        // a flyer: one spot, no gaps or margins
        {86, 1224.0f, 1584.0f, 1224.0f, 1584.0f, 1275, 1650, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        // A fresh geometry keeps the rows of the table independent of their order.
        geometry() = PrintGeometry{};
        resetCanvas(at(c.position));
        EXPECT_NEAR(geometry().printGridWidthPx, c.gridWidth, kPx);
        EXPECT_NEAR(geometry().printGridHeightPx, c.gridHeight, kPx);
        EXPECT_NEAR(geometry().printSheetWidthPx, c.sheetWidth, kPx);
        EXPECT_NEAR(geometry().printSheetHeightPx, c.sheetHeight, kPx);
        expectCanvas(c.canvasWidth, c.canvasHeight);
        EXPECT_FLOAT_EQ(zoom(), c.zoom);
    }
}

TEST_F(PrintCanvasGeometryTest, OffsetsAndStartingSpotAreLeftAlone)
{
    // Four different values, one of them negative, so that a cleared, swapped or clamped field
    // would show.
    geometry().printStartingRow = 2;
    geometry().printStartingColumn = 3;
    geometry().printTopOffset = 10;
    geometry().printLeftOffset = -20;
    resetCanvas(at(15));
    EXPECT_EQ(geometry().printStartingRow, 2);
    EXPECT_EQ(geometry().printStartingColumn, 3);
    EXPECT_EQ(geometry().printTopOffset, 10);
    EXPECT_EQ(geometry().printLeftOffset, -20);
}
