// Finding stocks by description and by sheet layout; a lookup sets nothing.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"
#include "edition/RulerUnits.h"

#include <gtest/gtest.h>

namespace {

// Checks that finding a stock by description or by sheet count and paper hands back the
// catalogue's own row and leaves the edition's settings alone. Each test starts from reset
// settings and a freshly loaded catalogue, because both are shared objects and some tests append
// to the catalogue or empty it. Expected rows are named by position counted from 1 and compared by
// pointer, so an equal copy would not pass. The last tests carry a found row's pixel factor into
// the ruler units and try layouts that have no match.
class PrintStockLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EditionSettings::shared().reset();
        DataCentre::loadPrintLabels();
    }
    static std::shared_ptr<LabelHelper> at(int position)
    {
        return PrintStockCatalogue::shared().at(position - 1);
    }
};

} // namespace

TEST_F(PrintStockLookupTest, ExactDescriptionFindsItsRowAndLeavesTheEditionsStockAlone)
{
    const auto row = DataCentre::grabLabelHelper("Label - 30 Per Letter Sheet");
    ASSERT_TRUE(row);
    EXPECT_EQ(row.get(), at(15).get());
    EXPECT_EQ(row->printNumOfColumnsPerSheet, 3);
    EXPECT_EQ(row->printNumOfRowsPerSheet, 10);
    EXPECT_FLOAT_EQ(row->printSingleLabelWidthInch, 2.625f);
    EXPECT_FLOAT_EQ(row->printSingleLabelHeightInch, 1.0f);
    EXPECT_FLOAT_EQ(row->canvasPixelFactor, 600.0f);
    // The canvas is the label size times the pixel factor: 2.625 x 600 = 1575 wide and 1.0 x 600 =
    // 600 high.
    EXPECT_EQ(row->canvasWidth, 1575);
    EXPECT_EQ(row->canvasHeight, 600);
    // isNull is stricter than isEmpty: even an empty string written by the lookup would fail here.
    EXPECT_TRUE(EditionSettings::shared().selectedPrintStock.isNull());

    const auto envelope = DataCentre::grabLabelHelper("Envelope #10 4.125\" x 9.5\"");
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope.get(), at(130).get());
    EXPECT_TRUE(EditionSettings::shared().selectedPrintStock.isNull());
    EXPECT_EQ(EditionSettings::shared().defaultCanvasWidth, 0);
}

TEST_F(PrintStockLookupTest, LookupTakesTheFirstMatchInCatalogueOrder)
{
    // Descriptions are unique in the catalogue as built; a duplicate added
    // later must not shadow the earlier row.
    auto duplicate = std::make_shared<LabelHelper>(*at(15));
    // The copy keeps the description, so only the factor (72 against 600) and the pointer tell the
    // two rows apart.
    duplicate->canvasPixelFactor = 72.0f;
    PrintStockCatalogue::shared().append(duplicate);
    const auto row = DataCentre::grabLabelHelper("Label - 30 Per Letter Sheet");
    EXPECT_EQ(row.get(), at(15).get());
    EXPECT_FLOAT_EQ(row->canvasPixelFactor, 600.0f);
}

TEST_F(PrintStockLookupTest, NearMissesFindNothingAndChangeNothing)
{
    // A stock is selected first, so a miss that cleared or replaced the selection would show.
    DataCentre::setEditionPrintStock(QStringLiteral("Label - 24 Round Labels Per Letter Sheet"));
    const QString misses[] = {
        QStringLiteral("label - 30 per letter sheet"),
        QStringLiteral(" Label - 30 Per Letter Sheet"),
        QStringLiteral("Label - 30 Per Letter Sheet "),
        QStringLiteral("Label - 30  Per Letter Sheet"),
        QStringLiteral("Label - 30 Per Letter"),
        QStringLiteral("#10 4.125\" x 9.5\""),
        QStringLiteral("Envelope #10 4.125'' x 9.5''"),
        QStringLiteral(""),
        QString(),
    };
    // The match is exact: case, outer and doubled blanks, a partial description and other quote
    // marks each make a miss, as do empty and null strings.
    for (const QString &miss : misses) {
        SCOPED_TRACE(miss.toStdString());
        EXPECT_FALSE(DataCentre::grabLabelHelper(miss));
        EXPECT_EQ(EditionSettings::shared().selectedPrintStock,
                  "Label - 24 Round Labels Per Letter Sheet");
    }
}

TEST_F(PrintStockLookupTest, EmptyCatalogueFindsNothing)
{
    PrintStockCatalogue::shared().clear();
    EXPECT_FALSE(DataCentre::grabLabelHelper("Label - 30 Per Letter Sheet"));
    EXPECT_TRUE(EditionSettings::shared().selectedPrintStock.isNull());
    // With the catalogue loaded this same request finds row 5, so the miss comes from the empty
    // catalogue.
    EXPECT_FALSE(DataCentre::grabLabelHelperBasedOnSelection(10, "na-letter"));
}

TEST_F(PrintStockLookupTest, AStockMeasuresInItsOwnInchesAndCentimetersWithoutChangingTheStandardOnes)
{
    const auto round = DataCentre::grabLabelHelper("Label - 24 Round Labels Per Letter Sheet");
    ASSERT_TRUE(round);
    const auto inches = RulerUnits::unit("Inches", round->canvasPixelFactor);
    const auto centimeters = RulerUnits::unit("Centimeters", round->canvasPixelFactor);
    ASSERT_TRUE(inches);
    ASSERT_TRUE(centimeters);
    EXPECT_EQ(inches->abbreviation, "Inches");
    EXPECT_EQ(centimeters->abbreviation, "Centimeters");
    EXPECT_EQ(inches->pointsPerUnit, 300.0f);
    // The divisor is slightly under 2.54, which gives 118.125; dividing 300 by 2.54 gives about
    // 118.11 and would fail both checks.
    EXPECT_EQ(centimeters->pointsPerUnit, static_cast<float>(300.0 / 2.5396825396825395));
    EXPECT_NEAR(centimeters->pointsPerUnit, 118.125f, 0.001f);
    EXPECT_EQ(inches->stepUpCycle, QList<float>{10.0f});
    EXPECT_EQ(inches->stepDownCycle, (QList<float>{0.5f, 0.2f}));
    EXPECT_EQ(centimeters->stepUpCycle, QList<float>{10.0f});
    EXPECT_EQ(centimeters->stepDownCycle, (QList<float>{0.5f, 0.2f}));
    EXPECT_EQ(RulerUnits::unit("Points", round->canvasPixelFactor)->pointsPerUnit, 1.0f);

    const auto envelope = DataCentre::grabLabelHelper("Envelope DL 4.4\" x 8.8\"");
    ASSERT_TRUE(envelope);
    EXPECT_EQ(RulerUnits::unit("Inches", envelope->canvasPixelFactor)->pointsPerUnit, 72.0f);
    // At 72 per inch the same divisor gives 28.35, while the standard centimetre below is 72 /
    // 2.54, about 28.346. The tolerance is tight enough to keep the two apart.
    EXPECT_NEAR(RulerUnits::unit("Centimeters", envelope->canvasPixelFactor)->pointsPerUnit, 28.35f, 0.0001f);

    // Looking stocks up registers nothing: the standard units stay as they are.
    ASSERT_TRUE(DataCentre::grabLabelHelper("Label - 30 Per Letter Sheet"));
    EXPECT_EQ(RulerUnits::unit("Inches")->pointsPerUnit, 72.0f);
    EXPECT_NEAR(RulerUnits::unit("Centimeters")->pointsPerUnit, 72.0f / 2.54f, 0.0001f);
    // A factor of zero falls back to the standard 72 instead of giving a unit of no length.
    EXPECT_EQ(RulerUnits::unit("Inches", 0.0f)->pointsPerUnit, 72.0f);
    EXPECT_EQ(RulerUnits::unitNames(), (QStringList{"Points", "Inches", "Centimeters"}));
    EXPECT_FALSE(RulerUnits::unit("Picas"));
}

TEST_F(PrintStockLookupTest, LookupBySheetLayoutTakesTheFirstRowOnThatPaper)
{
    struct Case { int count; const char *paper; int position; };
    const Case cases[] = {
        {10, "na-letter", 5},  // not the later ten-per-sheet label row 23
        {8, "na-letter", 9},
        {10, "A4", 11},
        {8, "A4", 13},
        {12, "na-letter", 20}, // the first twelve-per-sheet letter row
        {30, "na-letter", 15},
        {1, "monarch-envelope", 132},
        {10, "Tabloid", 0},
        {7, "na-letter", 0},
        {10, "a4", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        SCOPED_TRACE(c.paper);
        const auto row = DataCentre::grabLabelHelperBasedOnSelection(c.count, c.paper);
        // Position 0 marks a layout that must find nothing. It has to be handled before at(),
        // which would turn it into index -1.
        if (c.position == 0)
            EXPECT_FALSE(row);
        else
            EXPECT_EQ(row.get(), at(c.position).get());
    }
    // No side effects: nothing selected.
    EXPECT_TRUE(EditionSettings::shared().selectedPrintStock.isNull());
}
