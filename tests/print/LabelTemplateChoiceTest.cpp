// What the label template window lists and previews, the print stock
// outline and paper, and the template pop-ups' member table.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "edition/LabelHelper.h"
#include "print/LabelTemplateChoice.h"
#include "edition/PrintGeometry.h"
#include "edition/PrintStockCatalogue.h"
#include "print/PrintStockShape.h"
#include "print/TemplateSelection.h"
#include "window/EditionChrome.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Tests here change the shared edition settings, so a copy is taken before each test and put back
// after it. The print labels are loaded after the copy is taken, so whatever loading does to the
// settings is undone as well.
class LabelTemplateChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = EditionSettings::shared();
        DataCentre::loadPrintLabels();
    }
    void TearDown() override
    {
        EditionSettings::shared() = m_saved;
    }
    // Tests name the stocks by row counted from 1, while the catalogue counts from 0: row 15 is
    // entry 14. The pointer leads to the catalogue's own entry, so writing through it would show
    // in later tests.
    static std::shared_ptr<LabelHelper> at(int position) { return PrintStockCatalogue::shared().at(position - 1); }
    // Takes the description and paper size from the row itself, so the template matches that stock
    // however the catalogue words it.
    static LabelTemplateHelper avery(const char *number, int row)
    {
        return LabelTemplateHelper{"Avery", number, at(row)->printDescription, at(row)->paperSize};
    }

    PrintGeometry m_geometry;

private:
    EditionSettings m_saved;
};

} // namespace

TEST_F(LabelTemplateChoiceTest, RowsAreTheUsedStocksByLabelsPerSheetWithSizesAndTemplates)
{
    // Row 15 (30 a sheet) by two brands; row 29 (12 a sheet); row 33 (1 a sheet).
    const QList<LabelTemplateHelper> offered = {
        avery("5160", 15), LabelTemplateHelper{"LabelCo", "7", at(15)->printDescription, "na-letter"},
        LabelTemplateHelper{"Acme", "29", at(29)->printDescription, "na-letter"}, avery("5165", 33)};
    const LabelTemplateChoice::Rows rows = LabelTemplateChoice::rowsUsedBy(offered);
    // Four templates give three rows, because the two brands on row 15 share one. The rows come
    // back with the fewest labels first, 1, 12 and 30, which is the reverse of the order offered.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0)->printDescription, at(33)->printDescription);
    EXPECT_EQ(rows.at(1)->printDescription, at(29)->printDescription);
    EXPECT_EQ(rows.at(2)->printDescription, at(15)->printDescription);
    EXPECT_EQ(rows.at(2)->compatibleTemplateString, "Avery 5160, LabelCo 7 and other labels sized the same");
    // Other brands only: no suffix.
    EXPECT_EQ(rows.at(1)->compatibleTemplateString, "Acme 29");
    // Both texts give the same size: 2 inches times 25.4 is 50.8 mm.
    EXPECT_EQ(rows.at(1)->measurementInchString, "2.00\" x 2.00\"");
    EXPECT_EQ(rows.at(1)->measurementMMString, "50.8mm x 50.8mm");
    EXPECT_EQ(LabelTemplateChoice::rowText(*rows.at(1), true), at(29)->printDescription + "\n50.8mm x 50.8mm");
    EXPECT_EQ(LabelTemplateChoice::rowsOnPaper(rows, "A4").size(), 0);
    EXPECT_EQ(LabelTemplateChoice::rowsOnPaper(rows, "Letter").size(), 3);
    const std::optional<LabelTemplateHelper> first = LabelTemplateChoice::firstMatchingTemplate(*at(15), offered);
    ASSERT_TRUE(first);
    // Two templates fit row 15, and the one offered first is taken.
    EXPECT_EQ(first->templateNumber, "5160");
    EXPECT_TRUE(LabelTemplateChoice::opensOnLetter("en_US"));
    EXPECT_TRUE(LabelTemplateChoice::opensOnLetter("en_CA"));
    EXPECT_FALSE(LabelTemplateChoice::opensOnLetter("en_GB"));
}

TEST_F(LabelTemplateChoiceTest, TwoTemplateWindowsKeepTheirOwnTextsAndTheCatalogueStaysAsBuilt)
{
    // An edition's own templates in one window, the label maker's in another.
    const QList<LabelTemplateHelper> own = {avery("5160", 15)};
    const QList<LabelTemplateHelper> maker = {LabelTemplateHelper{"Acme", "9", at(15)->printDescription, "na-letter"}};
    const LabelTemplateChoice::Rows first = LabelTemplateChoice::rowsUsedBy(own);
    const LabelTemplateChoice::Rows second = LabelTemplateChoice::rowsUsedBy(maker);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    // Read only after the second list was built from the same catalogue row. Had the texts been
    // kept in the shared entry, this one would now name Acme.
    EXPECT_EQ(first.at(0)->compatibleTemplateString, "Avery 5160 and other labels sized the same");
    EXPECT_EQ(second.at(0)->compatibleTemplateString, "Acme 9");
    EXPECT_TRUE(at(15)->compatibleTemplateString.isEmpty());
    EXPECT_TRUE(at(15)->measurementInchString.isEmpty());
}

TEST_F(LabelTemplateChoiceTest, PreviewOfRow15LeavesTheSharedGeometryAlone)
{
    EditionSettings &e = EditionSettings::shared();
    // Sets the geometry for another stock first, so a preview that wrote row 15's numbers into it
    // would show in the comparison at the end.
    DataCentre::printCanvasFor(*at(5), m_geometry);
    const PrintGeometry before = m_geometry;
    const int width = e.defaultCanvasWidth, height = e.defaultCanvasHeight;

    const LabelTemplateChoice::Preview p = LabelTemplateChoice::preview(*at(15), m_geometry);
    EXPECT_NEAR(p.sheet.x(), 370, 1e-6);
    EXPECT_NEAR(p.sheet.y(), 50, 1e-6);
    EXPECT_NEAR(p.sheet.width(), 305.9, 0.05);
    EXPECT_NEAR(p.sheet.height(), 396, 0.05);
    ASSERT_EQ(p.tiles.size(), 30);
    EXPECT_NEAR(p.label.width(), 94.5, 1e-3);
    EXPECT_NEAR(p.label.height(), 36, 1e-3);
    // Tiles are placed from the corner of the sheet, not of the whole preview: 6.8 is far left of
    // the sheet's own x of 370.
    EXPECT_NEAR(p.tiles.first().x(), 6.8, 0.01);
    EXPECT_NEAR(p.tiles.first().y(), 18, 1e-3);
    // Third column of the second row: two labels and two gaps across, one label down.
    EXPECT_NEAR(p.tiles.at(5).x(), 6.8 + 2 * 94.5 + 2 * 0.122047 * 36, 0.01);
    // Rows touch, with no gap between them. Ten rows of 36 and a margin of 18 above and below make
    // up the sheet's height of 396. Across, three labels of 94.5, two gaps of about 4.39 and two
    // margins of 6.8 make about 305.9.
    EXPECT_NEAR(p.tiles.at(5).y(), 18 + 36, 1e-3);

    EXPECT_EQ(e.defaultCanvasWidth, width);
    EXPECT_EQ(e.defaultCanvasHeight, height);
    EXPECT_EQ(m_geometry.printRowsPerSheet, before.printRowsPerSheet);
    EXPECT_EQ(m_geometry.printSheetWidthPx, before.printSheetWidthPx);
}

TEST_F(LabelTemplateChoiceTest, OutlineAndPaperOfRoundOvalAndTurnedStock)
{
    struct Case
    {
        int row;
        QSizeF canvas;
        PrintStockShape::Kind kind;
        QSizeF points;
    };
    // Canvas sizes are in pixels at 300 to the inch and pages in points at 72, so each side is
    // multiplied by 0.24: 487 gives 116.88 and 750 gives 180.
    const Case cases[] = {
        {65, {487, 487}, PrintStockShape::Kind::Round, {116.88, 116.88}},
        {134, {750, 450}, PrintStockShape::Kind::Oval, {180, 108}},
        {7, {600, 1050}, PrintStockShape::Kind::Plain, {144, 252}},
    };
    for (const Case &c : cases) {
        const LabelHelper *row = at(c.row).get();
        EXPECT_EQ(PrintStockShape::kindOf(row), c.kind) << c.row;
        const QPainterPath path = PrintStockShape::outline(row, c.canvas);
        const QSizeF pts = PrintStockShape::pageSizePoints(row, c.canvas);
        EXPECT_NEAR(pts.width(), c.points.width(), 0.01) << c.row;
        EXPECT_NEAR(pts.height(), c.points.height(), 0.01) << c.row;
        if (c.kind == PrintStockShape::Kind::Plain) {
            // Plain stock has an empty outline, which contains no point, so the checks below do
            // not apply to it.
            EXPECT_TRUE(path.isEmpty());
            continue;
        }
        const QPointF centre(c.canvas.width() / 2, c.canvas.height() / 2);
        EXPECT_TRUE(path.contains(centre)) << c.row;
        // A point 3 pixels in from a corner lies within the bounding box but outside a circle or
        // an oval, so a plain rectangle would fail here. The box itself must still fill the whole
        // canvas.
        EXPECT_FALSE(path.contains(QPointF(3, 3))) << c.row;
        EXPECT_FALSE(path.contains(QPointF(c.canvas.width() - 3, c.canvas.height() - 3))) << c.row;
        EXPECT_EQ(path.boundingRect(), QRectF(QPointF(0, 0), c.canvas)) << c.row;
    }
    // Half of 487, the radius at which a square becomes a circle.
    EXPECT_DOUBLE_EQ(PrintStockShape::cornerRadius({487, 487}), 243.5);
    // A page on no stock in an edition without one is not cut.
    EditionSettings::shared().selectedPrintStock = QString();
    EXPECT_TRUE(PrintStockShape::outlineOfStock(QString(), {487, 487}).isEmpty());
}

TEST_F(LabelTemplateChoiceTest, EveryPopupIsOnItsEditionsToolbar)
{
    const QList<TemplateSelection::Member> &members = TemplateSelection::members();
    ASSERT_EQ(members.size(), 7);
    QSet<QString> popups;
    for (const TemplateSelection::Member &m : members) {
        popups.insert(m.popup);
        const QString edition = QString::fromUtf8(EditionTables::row(m.edition).displayName);
        const std::optional<EditionChrome::Choice> choice =
            EditionChrome::choiceForEdition(EditionTables::editionForName(edition));
        ASSERT_TRUE(choice) << edition.toStdString();
        EXPECT_TRUE(EditionChrome::toolbarItems(choice->toolbar).contains(m.popup)) << edition.toStdString();
    }
    const QStringList names = EditionChrome::templatePopupNames();
    // Comparing sets works in both directions: a pop-up that only the member table or only the
    // toolbar's list knows fails the test.
    EXPECT_EQ(popups, QSet<QString>(names.begin(), names.end()));
    EXPECT_EQ(TemplateSelection::zoomTitle(0.4f), "40%");
    // 0.7f lies slightly below 0.7, so the percentage has to be rounded; cutting off 69.999999
    // would show 69%.
    EXPECT_EQ(TemplateSelection::zoomTitle(0.7f), "70%");
    EXPECT_EQ(TemplateSelection::title(LabelTemplateHelper{"", "", "Post Card - 4\" x 6\"", "4 x 6"}),
              "Post Card - 4\" x 6\"");
}
