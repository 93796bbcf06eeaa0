// The print-stock catalogue as built: every stock in order with its canvas
// size, the field values of chosen stocks, and the rules all rows keep.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"

#include <gtest/gtest.h>

#include <QSet>
#include <iterator>

namespace {

// One line of the expected table. The size is in canvas pixels before any turn or bleed, so a
// portrait business card is still listed as 1050 x 600.
struct ExpectedStock
{
    // Counts from 1; lookups subtract one to get the list index.
    int position;
    const char *description;
    int canvasWidth;
    int canvasHeight;
};

// Position (1 first), description and canvas size of every stock as sold.
const ExpectedStock kExpected[] = {
    {1, "Post Card - 4\" x 6\"", 1800, 1200},
    {2, "Post Card - 5\" x 7\"", 2100, 1500},
    {3, "Post Card - 6\" x 9\"", 2700, 1800},
    {4, "Post Card - 6\" x 11\"", 3300, 1800},
    {5, "Business Card - 10 Per Letter Sheet", 1050, 600},
    {6, "Business Card - 10 Per Letter Sheet With Center Margin", 1050, 600},
    {7, "Business Card - 10 Portrait Per Letter Sheet", 1050, 600},
    {8, "Business Card - 10 Portrait Per Letter Sheet With Center Margin", 1050, 600},
    {9, "Business Card - 8 Per Letter Sheet", 1050, 600},
    {10, "Business Card - 8 Portrait Per Letter Sheet", 1050, 600},
    {11, "Business Card - 10 Per A4 Sheet", 1003, 637},
    {12, "Business Card - 10 Portrait Per A4 Sheet", 1003, 637},
    {13, "Business Card - 8 Per A4 Sheet", 1003, 637},
    {14, "Business Card - 8 Portrait Per A4 Sheet", 1003, 637},
    {15, "Label - 30 Per Letter Sheet", 1575, 600},
    {16, "Label - 30 Per Letter Sheet Foil", 1350, 450},
    {17, "Label - 30 Filing Label Per Letter Sheet", 1031, 200},
    {18, "Label - 32 Per Letter Sheet", 525, 375},
    {19, "Label - 6 Per Letter Sheet", 1200, 999},
    {20, "Label - 12 Lip Balm Labels Per Letter Sheet", 618, 645},
    {21, "Label - 14 Per Letter Sheet", 1200, 399},
    {22, "Label - 80 Per Letter Sheet", 525, 150},
    {23, "Label - 10 Per Letter Sheet", 1200, 600},
    {24, "Label - 33 Per Letter Sheet", 840, 300},
    {25, "Label - 2 Per Letter Sheet", 2550, 1650},
    {26, "Label - 4 Per Letter Sheet", 1050, 1500},
    {27, "Label - 20 Per Letter Sheet", 1200, 300},
    {28, "Label - 12 Per Letter Sheet", 1200, 450},
    {29, "Label - 12 Square Per Letter Sheet", 600, 600},
    {30, "Label - 24 Per Letter Sheet", 450, 450},
    {31, "Label - 60 Per Letter Sheet", 525, 199},
    {32, "Label - 65 Per A4 Sheet", 450, 250},
    {33, "Label - 1 Per Letter Sheet", 2550, 3300},
    {34, "Label - 1 Per A4 Sheet", 2357, 3414},
    {35, "Label - 4 Parcel Labels Per A4 Sheet", 1170, 1641},
    {36, "Label - 8 Per A4 Sheet", 1170, 799},
    {37, "Label - 10 Per A4 Sheet", 1170, 676},
    {38, "Label - 10 Diskette Labels Per A4 Sheet", 826, 614},
    {39, "Label - 4 Per A4 Sheet", 2362, 708},
    {40, "Label - 6 Per A4 Sheet", 1170, 1099},
    {41, "Label - 21 Per A4 Sheet", 750, 450},
    {42, "Label - 21 Edgeless Per A4 Sheet", 826, 499},
    {43, "Label - 21 Wide Edgeless Per A4 Sheet", 826, 484},
    {44, "Label - 20 Per A4 Sheet", 200, 1417},
    {45, "Label - 14 Per A4 Sheet", 1169, 450},
    {46, "Label - 14 Wide Per A4 Sheet", 1240, 499},
    {47, "Label - 16 Per A4 Sheet", 1170, 400},
    {48, "Label - 16 Wide Per A4 Sheet", 1240, 412},
    {49, "Label - 18 Per A4 Sheet", 750, 550},
    {50, "Label - 24 Per A4 Sheet", 750, 400},
    {51, "Label - 24 Large Labels Per A4 Sheet", 826, 425},
    {52, "Label - 24 Edgeless Per A4 Sheet", 826, 437},
    {53, "Label - 24 File Label Per A4 Sheet", 1582, 129},
    {54, "Label - 12 Address Labels Per A4 Sheet", 750, 850},
    {55, "Label - 12 Per A4 Sheet", 826, 798},
    {56, "Label - 12 Envelope Labels Per A4 Sheet", 1145, 499},
    {57, "Label - 33 Per A4 Sheet", 756, 287},
    {58, "Label - 64 Per A4 Sheet", 572, 199},
    {59, "Label - 40 Per A4 Sheet", 540, 300},
    {60, "Label - 80 Per A4 Sheet", 420, 199},
    {61, "Label - 189 Per A4 Sheet", 300, 118},
    {62, "Label - 7 Per A4 Sheet", 2267, 448},
    {63, "Label - 4 Per A4 Sheet Binder", 2267, 720},
    {64, "Label - 8 Per Letter Sheet", 1012, 693},
    {65, "Label - 24 Round Labels Per Letter Sheet", 487, 487},
    {66, "Label - 12 Large Round Labels Per Letter Sheet", 750, 750},
    {67, "Label - 12 Round Labels Per Letter Sheet", 600, 600},
    {68, "Label - 9 Round Labels Per Letter Sheet", 750, 750},
    {69, "Label - 12 Round Labels Per A4 Sheet", 750, 750},
    {70, "Label - 24 Round Labels Per A4 Sheet", 472, 472},
    {71, "Label - 84 Labels Per A4 Sheet", 543, 131},
    {72, "Label - 18 Labels Per A4 Sheet", 732, 496},
    {73, "Card - Letter Sheet Horizontal Half Fold (8.5\" x 5.5\")", 1275, 825},
    {74, "Card - Letter Sheet Vertical Half Fold (5.5\" x 8.5\")", 825, 1275},
    {75, "Card - Letter Sheet Horizontal Quarter Fold (5.5\" x 4.25\")", 825, 637},
    {76, "Card - Letter Sheet Vertical Quarter Fold (4.25\" x 5.5\")", 637, 825},
    {77, "Card - A4 Sheet Horizontal Half Fold (8.3\" x 5.85\")", 1245, 877},
    {78, "Card - A4 Sheet Vertical Half Fold (5.85\" x 8.3\")", 877, 1245},
    {79, "Card - A4 Sheet Horizontal Quarter Fold (5.85\" x 4.15\")", 877, 622},
    {80, "Card - A4 Sheet Vertical Quarter Fold (4.15\" x 5.85\")", 622, 877},
    {81, "Card - A5 Sheet Horizontal Half Fold (8.3\" x 2.9\")", 1245, 435},
    {82, "Card - A5 Sheet Vertical Half Fold (4.15\" x 5.8\")", 622, 870},
    {83, "Card - A5 Sheet Horizontal Quarter Fold (4.15\" x 2.9\")", 622, 435},
    {84, "Card - A5 Sheet Vertical Quarter Fold (2.9\" x 4.15\")", 435, 622},
    {85, "US Letter - Landscape", 1650, 1275},
    {86, "US Letter - Portrait", 1275, 1650},
    {87, "US Legal - Landscape", 2100, 1275},
    {88, "US Legal - Portrait", 1275, 2100},
    {89, "Tabloid - Landscape", 2550, 1650},
    {90, "Tabloid - Portrait", 1650, 2550},
    {91, "Tabloid Oversize - Landscape", 2700, 1800},
    {92, "Tabloid Oversize - Portrait", 1800, 2700},
    {93, "A3 - Landscape", 2475, 1755},
    {94, "A3 - Portrait", 1755, 2475},
    {95, "A4 - Landscape", 1755, 1245},
    {96, "A4 - Portrait", 1245, 1755},
    {97, "A5 - Landscape", 1245, 870},
    {98, "A5 - Portrait", 870, 1245},
    {99, "B5 - Landscape", 1470, 1035},
    {100, "B5 - Portrait", 1035, 1470},
    {101, "US Letter - Landscape HD", 1650, 1275},
    {102, "US Letter - Portrait HD", 1275, 1650},
    {103, "US Legal - Landscape HD", 2100, 1275},
    {104, "US Legal - Portrait HD", 1275, 2100},
    {105, "A4 - Landscape HD", 1755, 1245},
    {106, "A4 - Portrait HD", 1245, 1755},
    {107, "3.5\" x 4.3\" HD", 525, 645},
    {108, "4.3\" x 3.5\" HD", 645, 525},
    {109, "4.25\" x 5.5\" HD", 637, 825},
    {110, "5.5\" x 4.25\" HD", 825, 637},
    {111, "4.15\" x 5.85\" HD", 622, 877},
    {112, "5.85\" x 4.15\" HD", 877, 622},
    {113, "5.5\" x 8.5\" HD", 825, 1275},
    {114, "8.5\" x 5.5\" HD", 1275, 825},
    {115, "4.75\" x 4.75\" HD", 712, 712},
    {116, "5\" x 7\" HD", 750, 1050},
    {117, "7\" x 5\" HD", 1050, 750},
    {118, "6\" x 11\" HD", 900, 1650},
    {119, "11\" x 6\" HD", 1650, 900},
    {120, "6\" x 6\" HD", 900, 900},
    {121, "7\" x 7\" HD", 1050, 1050},
    {122, "8\" x 8\" HD", 1200, 1200},
    {123, "12\" x 12\" HD", 1800, 1800},
    {124, "US Letter - Landscape - 72 DPI", 792, 612},
    {125, "US Letter - Portrait - 72 DPI", 612, 792},
    {126, "US Legal - Portrait - 72 DPI", 612, 1008},
    {127, "US Legal - Landscape - 72 DPI", 1008, 612},
    {128, "A4 - Landscape - 72 DPI", 842, 597},
    {129, "A4 - Portrait - 72 DPI", 597, 842},
    {130, "Envelope #10 4.125\" x 9.5\"", 684, 297},
    {131, "Envelope DL 4.4\" x 8.8\"", 633, 316},
    {132, "Monarch 3.875\" x 7.5\"", 540, 279},
    {133, "Envelope #9 3.875\" x 8.875\"", 639, 279},
    {134, "Label - 18 Oval Labels Per Letter Sheet", 750, 450},
    {135, "Label - 8 Oval Labels Per Letter Sheet", 999, 600},
    {136, "Label - 12 Edgeless Labels Per A4 Sheet", 1240, 578},
    {137, "Label - 8 Edgeless Labels Per A4 Sheet", 1240, 874},
    {138, "Label - 10 Labels Per A4 Sheet", 1145, 590},
    {139, "Label - 40 Square Labels Per A4 Sheet", 389, 389},
    {140, "Label - 6 Round Labels Per A4 Sheet", 1062, 1062},
    {141, "Label - 8 Round Labels Per A4 Sheet", 826, 826},
    {142, "Label - 15 Round Labels Per A4 Sheet", 590, 590},
    {143, "Label - 96 Round Labels Per A4 Sheet", 224, 224},
    {144, "Label - 32 Oval Labels Per A4 Sheet", 460, 342},
    {145, "Label - 28 Oval Labels Per A4 Sheet", 555, 448},
};

// Each test starts from a newly loaded catalogue. The list and its rows are shared by the whole
// process, so a test may change a row without affecting the tests after it.
class PrintStockCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings are cleared before the load, so the catalogue is built from the same starting
        // state in each test.
        EditionSettings::shared().reset();
        DataCentre::loadPrintLabels();
    }
    // Returns a shared pointer by value: the caller keeps the row alive even if the catalogue is
    // loaded again meanwhile.
    static std::shared_ptr<LabelHelper> at(int position)
    {
        return PrintStockCatalogue::shared().at(position - 1);
    }
};

} // namespace

TEST_F(PrintStockCatalogueTest, HoldsEveryStockInOrderWithItsCanvasSize)
{
    // Checked when compiling, so a line lost from the table cannot quietly shorten the loop below.
    static_assert(std::size(kExpected) == 145);
    const LabelHelperList &rows = PrintStockCatalogue::shared();
    // Asserted and not just expected, because the loop indexes up to 144 and a shorter list would
    // be read past its end.
    ASSERT_EQ(rows.size(), 145);
    for (const ExpectedStock &e : kExpected) {
        SCOPED_TRACE(e.position);
        // The row is looked up by the position in the table, so a stock that moved fails here even
        // if its values are right. Other code and tests address stocks by these positions, which
        // makes the order part of the contract.
        const auto &row = rows.at(e.position - 1);
        // An empty pointer must stop the test before the fields are read through it.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->printDescription, QString::fromLatin1(e.description));
        EXPECT_EQ(row->canvasWidth, e.canvasWidth);
        EXPECT_EQ(row->canvasHeight, e.canvasHeight);
    }
}

TEST_F(PrintStockCatalogueTest, FirstStockIsTheFourBySixPostCard)
{
    const auto row = at(1);
    EXPECT_EQ(row->printObjectType, "Post Card");
    EXPECT_EQ(row->printDescription, "Post Card - 4\" x 6\"");
    EXPECT_EQ(row->paperSize, "na-letter");
    EXPECT_EQ(row->printNumOfColumnsPerSheet, 1);
    EXPECT_EQ(row->printNumOfRowsPerSheet, 1);
    // The description names the short side first, 4 x 6, while the spot is stored as width by
    // height: 6 wide and 4 high.
    EXPECT_FLOAT_EQ(row->printSingleLabelWidthInch, 6.0f);
    EXPECT_FLOAT_EQ(row->printSingleLabelHeightInch, 4.0f);
    EXPECT_FLOAT_EQ(row->printLabelColumnSpacingInch, 0.0f);
    EXPECT_FLOAT_EQ(row->printSheetTopMarginInch, 0.0f);
    EXPECT_FLOAT_EQ(row->printSheetLeftMarginInch, 0.0f);
    // At this factor the canvas is 6 x 300 = 1800 by 4 x 300 = 1200 pixels.
    EXPECT_FLOAT_EQ(row->canvasPixelFactor, 300.0f);
    EXPECT_EQ(row->canvasWidth, 1800);
    EXPECT_EQ(row->canvasHeight, 1200);
    // With no turn and neither shape flag set, this is a plain upright rectangle.
    EXPECT_EQ(row->rotateDegree, 0);
    EXPECT_EQ(row->roundFlag, 0);
    EXPECT_EQ(row->ovalFlag, 0);
}

TEST_F(PrintStockCatalogueTest, LastStockIsTheTwentyEightOvalA4Sheet)
{
    const auto row = at(145);
    EXPECT_EQ(row->printObjectType, "Label");
    EXPECT_EQ(row->printDescription, "Label - 28 Oval Labels Per A4 Sheet");
    EXPECT_EQ(row->paperSize, "A4");
    // Columns run across the sheet and rows down it: 4 x 7 = 28, the number in the description.
    EXPECT_EQ(row->printNumOfColumnsPerSheet, 4);
    EXPECT_EQ(row->printNumOfRowsPerSheet, 7);
    EXPECT_FLOAT_EQ(row->printSingleLabelWidthInch, 1.85039f);
    EXPECT_FLOAT_EQ(row->printSingleLabelHeightInch, 1.49606f);
    EXPECT_FLOAT_EQ(row->printLabelColumnSpacingInch, 0.07874f);
    EXPECT_FLOAT_EQ(row->printLabelRowSpacingInch, 0.07874f);
    // Top and bottom margins are equal, as are left and right, a rule that is tested for the whole
    // catalogue further down.
    EXPECT_FLOAT_EQ(row->printSheetTopMarginInch, 0.354331f);
    EXPECT_FLOAT_EQ(row->printSheetBottomMarginInch, 0.354331f);
    EXPECT_FLOAT_EQ(row->printSheetLeftMarginInch, 0.334646f);
    EXPECT_FLOAT_EQ(row->printSheetRightMarginInch, 0.334646f);
    // 1.85039 in x 300 is 555.1 and 1.49606 in x 300 is 448.8. The fractions are cut off, so the
    // height is 448 and not 449.
    EXPECT_EQ(row->canvasWidth, 555);
    EXPECT_EQ(row->canvasHeight, 448);
    // A spot with unequal sides is marked oval; the round flag is kept for spots as wide as they
    // are high.
    EXPECT_EQ(row->ovalFlag, 1);
    EXPECT_EQ(row->roundFlag, 0);
}

TEST_F(PrintStockCatalogueTest, PortraitBusinessCardIsTurnedButKeepsItsLandscapeSpot)
{
    const auto row = at(7);
    EXPECT_EQ(row->printDescription, "Business Card - 10 Portrait Per Letter Sheet");
    EXPECT_EQ(row->printObjectType, "Business Card");
    // The turn is only recorded here. Spot, sheet layout and canvas size stay landscape in the
    // row, and the sides are swapped later, when a canvas is made from it. Storing 600 x 1050 here
    // as well would turn the card twice.
    EXPECT_EQ(row->rotateDegree, 90);
    EXPECT_EQ(row->printNumOfColumnsPerSheet, 2);
    EXPECT_EQ(row->printNumOfRowsPerSheet, 5);
    EXPECT_FLOAT_EQ(row->printSingleLabelWidthInch, 3.5f);
    EXPECT_FLOAT_EQ(row->printSingleLabelHeightInch, 2.0f);
    EXPECT_FLOAT_EQ(row->printSheetTopMarginInch, 0.5f);
    EXPECT_FLOAT_EQ(row->printSheetLeftMarginInch, 0.75f);
    EXPECT_EQ(row->canvasWidth, 1050);
    EXPECT_EQ(row->canvasHeight, 600);

    // Counting over the whole catalogue also rules out a stray turn elsewhere: five in total, with
    // position 7 checked above and four more checked below, leaves none for another row.
    int turned = 0;
    for (const auto &r : PrintStockCatalogue::shared())
        turned += r->rotateDegree == 90 ? 1 : 0;
    EXPECT_EQ(turned, 5); // the portrait business cards: positions 7, 8, 10, 12, 14
    // Stocks 8, 10, 12 and 14 are named one by one, with the position added to the message because
    // the loop sets no trace.
    for (int position : {8, 10, 12, 14})
        EXPECT_EQ(at(position)->rotateDegree, 90) << position;
}

TEST_F(PrintStockCatalogueTest, EnvelopesUseSeventyTwoPixelsPerInchAndTheirOwnPaper)
{
    struct Envelope { int position; const char *paper; float width; float height; int cw; int ch; };
    // Width is the long side here, though the descriptions give the short side first. For the
    // first row, 9.5 x 72 = 684 and 4.125 x 72 = 297.
    const Envelope envelopes[] = {
        {130, "na-number-10-envelope", 9.5f, 4.125f, 684, 297},
        {131, "iso-designated-long-envelope", 8.8f, 4.4f, 633, 316}, // 633.6 x 316.8 truncated
        {132, "monarch-envelope", 7.5f, 3.875f, 540, 279},
        {133, "na-number-9-envelope", 8.875f, 3.875f, 639, 279},
    };
    for (const Envelope &e : envelopes) {
        SCOPED_TRACE(e.position);
        const auto row = at(e.position);
        EXPECT_EQ(row->printObjectType, "Envelope");
        EXPECT_EQ(row->paperSize, e.paper);
        // Envelopes use a far smaller factor than the cards at 300, so their canvases are small in
        // pixels although the paper is not.
        EXPECT_FLOAT_EQ(row->canvasPixelFactor, 72.0f);
        EXPECT_FLOAT_EQ(row->printSingleLabelWidthInch, e.width);
        EXPECT_FLOAT_EQ(row->printSingleLabelHeightInch, e.height);
        EXPECT_EQ(row->canvasWidth, e.cw);
        EXPECT_EQ(row->canvasHeight, e.ch);
        // An envelope is its own sheet, with one spot on it.
        EXPECT_EQ(row->labelsPerSheet(), 1);
    }
    EXPECT_EQ(at(130)->printDescription, "Envelope #10 4.125\" x 9.5\"");
}

TEST_F(PrintStockCatalogueTest, SixHundredPixelStocksAndTruncatedCanvases)
{
    const auto labels30 = at(15);
    EXPECT_EQ(labels30->printDescription, "Label - 30 Per Letter Sheet");
    // With 600 pixels per inch, a spot of 2.625 x 1 in gives 1575 x 600. The factor belongs to
    // each stock, so a canvas size alone does not tell the size in inches.
    EXPECT_FLOAT_EQ(labels30->canvasPixelFactor, 600.0f);
    // 3 columns by 10 rows, worked out from the row's layout. The separate field for the total is
    // still 0 after loading.
    EXPECT_EQ(labels30->labelsPerSheet(), 30);
    EXPECT_EQ(labels30->canvasWidth, 1575);
    EXPECT_EQ(labels30->canvasHeight, 600);

    // 1.625984 in at 300 px/in is 487.8 px, 0.667 in is 200.1 px, 3.333333 in is 999.99 px.
    EXPECT_EQ(PrintStockCatalogue::canvasPixels(1.625984f, 300.0f), 487);
    EXPECT_EQ(PrintStockCatalogue::canvasPixels(0.667f, 300.0f), 200);
    EXPECT_EQ(PrintStockCatalogue::canvasPixels(3.333333f, 300.0f), 999);
    // A stock in the catalogue with the same cut: its height is 999 and not 1000.
    EXPECT_EQ(at(19)->canvasHeight, 999);
    // 3.5 x 4.3 in at 150 px/in is exactly 525 x 645. As 4.3 has no exact float value, the product
    // must not land just under 645, where the cut would make it 644.
    EXPECT_EQ(at(107)->canvasWidth, 525);
    EXPECT_EQ(at(107)->canvasHeight, 645);
}

TEST_F(PrintStockCatalogueTest, EveryRowKeepsTheCatalogueRules)
{
    // Duplicates collapse in a set, so its final size of 145 shows that no two stocks share a
    // description.
    QSet<QString> descriptions;
    int round = 0;
    int oval = 0;
    // The factors are compared as text, which avoids float comparison: 72.0 prints as "72", while
    // a value such as 72.5 finds no match.
    const QSet<QString> pixelFactors{"72", "150", "300", "600"};
    for (const auto &row : PrintStockCatalogue::shared()) {
        SCOPED_TRACE(row->printDescription.toStdString());
        descriptions.insert(row->printDescription);
        // Equal margins on opposite sides keep the block of spots centred on the sheet.
        EXPECT_FLOAT_EQ(row->printSheetTopMarginInch, row->printSheetBottomMarginInch);
        EXPECT_FLOAT_EQ(row->printSheetLeftMarginInch, row->printSheetRightMarginInch);
        // The two shape flags exclude each other; a row with neither is rectangular.
        EXPECT_FALSE(row->roundFlag == 1 && row->ovalFlag == 1);
        if (row->roundFlag == 1) {
            ++round;
            // A round spot must be square, or its circle would not fill it evenly.
            EXPECT_FLOAT_EQ(row->printSingleLabelWidthInch, row->printSingleLabelHeightInch);
        }
        // Adding the flag itself counts the oval rows, given that it is 0 or 1.
        oval += row->ovalFlag;
        // Only labels and business cards may have gaps and margins. For post cards, envelopes,
        // folded cards and full-page formats the spot is placed without them.
        const bool spaced = row->printObjectType == "Label" || row->printObjectType == "Business Card";
        if (!spaced) {
            // Compared for exact zero, with no tolerance. Bottom and right margins need no lines
            // of their own, as they were matched to top and left above.
            EXPECT_EQ(row->printLabelColumnSpacingInch, 0.0f);
            EXPECT_EQ(row->printLabelRowSpacingInch, 0.0f);
            EXPECT_EQ(row->printSheetTopMarginInch, 0.0f);
            EXPECT_EQ(row->printSheetLeftMarginInch, 0.0f);
        }
        EXPECT_TRUE(pixelFactors.contains(QString::number(row->canvasPixelFactor)));
        // The total and the measurement text are not filled by loading, so they must be blank in a
        // fresh catalogue. Code that shows them has to fill them first.
        EXPECT_EQ(row->totalNumberOfLabelsPerSheet, 0);
        EXPECT_TRUE(row->measurementInchString.isEmpty());
    }
    EXPECT_EQ(descriptions.size(), 145);
    // Six round stocks at positions 65 to 70 and four at 140 to 143 make ten.
    EXPECT_EQ(round, 10);
    // Positions 134, 135, 144 and 145.
    EXPECT_EQ(oval, 4);
}

TEST_F(PrintStockCatalogueTest, LoadingAgainGivesFreshRowsWithEmptyDisplayFields)
{
    // Holding this pointer is what keeps the old row alive through the reload below.
    const auto old = at(15);
    // The pointer leads to the catalogue's own row, so these writes change the shared entry and
    // not a private copy. They stand for display values filled in while the program runs.
    old->totalNumberOfLabelsPerSheet = 30;
    old->measurementInchString = "2.63 x 1.00 in";
    old->measurementMMString = "66.7 x 25.4 mm";
    old->compatibleTemplateString = "Avery 5160";

    DataCentre::loadPrintLabels();

    // Loading replaces the list; if it appended, the size would be 290. Asserted because the next
    // line indexes into it.
    ASSERT_EQ(PrintStockCatalogue::shared().size(), 145);
    const auto fresh = at(15);
    // Comparing addresses is meaningful only because the old row is still held: had it been freed,
    // a new row could have been given the same address.
    EXPECT_NE(fresh.get(), old.get());
    // The four fields written above must all be blank again, which shows that the rows were built
    // anew and that nothing was carried over from the old ones.
    EXPECT_EQ(fresh->totalNumberOfLabelsPerSheet, 0);
    EXPECT_TRUE(fresh->measurementInchString.isEmpty());
    EXPECT_TRUE(fresh->measurementMMString.isEmpty());
    EXPECT_TRUE(fresh->compatibleTemplateString.isEmpty());
    // A holder of the old row keeps it intact.
    EXPECT_EQ(old->compatibleTemplateString, "Avery 5160");
}
