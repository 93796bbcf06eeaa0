// The palette catalogue and which rows each edition type code is offered,
// without any window.
#include "insertion/ObjectInserter.h"
#include "model/SKTShapes.h"
#include "window/ObjectPaletteCatalogue.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Flattens rows to their drag names in catalogue order without sorting or dropping duplicates, so
// a comparison with a literal list checks order and repeats as well as membership. The numbers
// helper below does the same for row numbers.
QStringList dragNames(const QList<ObjectPaletteRow> &rows)
{
    QStringList out;
    for (const ObjectPaletteRow &r : rows)
        out << r.dragAndDropCodeName;
    return out;
}

QList<int> numbers(const QList<ObjectPaletteRow> &rows)
{
    QList<int> out;
    for (const ObjectPaletteRow &r : rows)
        out << r.number;
    return out;
}

// Inclusive at both ends: range(85, 89) gives the five numbers 85 to 89. A start above the end
// gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

} // namespace

TEST(PaletteCatalogue, RowsOfferedPerTypeCode)
{
    struct Case
    {
        const char *code;
        int onFormPage;
        int onHtmlPage;
    };
    // Each entry holds the code, the row count on a php page and the count on an html page. Forms
    // drops from 19 to 12 because the seven form components are left out on html. The last three
    // codes must get no rows at all: one that no row lists, the empty code, and "pelorin", which
    // shows that matching is case-sensitive.
    const Case cases[] = {
        {"Pelorin", 44, 38},       {"BraskExpress", 38, 38},    {"BraskForms", 17, 11}, {"Sarnel", 55, 55},
        {"Chart", 18, 18},         {"Forms", 19, 12},           {"Label", 37, 37},      {"Flyer", 57, 57},
        {"GreetingCard", 56, 56},  {"Markup", 73, 73},          {"Quindar", 62, 62},    {"PirrowMarkup", 4, 4},
        {"Manual", 80, 80},        {"familyTree", 29, 29},      {"Mail", 23, 23},       {"ResponsiveForms", 20, 13},
        {"Ruvanta2", 4, 4},        {"RuvantaVetEdition2", 5, 5}, {"Scolan2", 7, 7},     {"NordelPennoc", 49, 49},
        {"Zib", 24, 17},           {"Cards", 0, 0},             {"", 0, 0},             {"pelorin", 0, 0},
    };
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(ObjectPaletteCatalogue::offeredRows(code, QStringLiteral("php")).size(), c.onFormPage) << c.code;
        // A page not saved yet has no extension: form rows show.
        EXPECT_EQ(ObjectPaletteCatalogue::offeredRows(code, QString()).size(), c.onFormPage) << c.code;
        EXPECT_EQ(ObjectPaletteCatalogue::offeredRows(code, QStringLiteral("html")).size(), c.onHtmlPage) << c.code;
    }
    // The whole catalogue, counted before any filtering by edition or extension.
    EXPECT_EQ(ObjectPaletteCatalogue::rows().size(), 188);
}

TEST(PaletteCatalogue, OrderAndMembershipOfSmallEditions)
{
    const QList<ObjectPaletteRow> pirrow = ObjectPaletteCatalogue::offeredRows(QStringLiteral("PirrowMarkup"), "php");
    EXPECT_EQ(dragNames(pirrow), QStringList({"zib_photo", "zib_textbox", "zib_square_markup_red_dashed",
                                              "zib_circle_markup_red_bubble"}));
    EXPECT_EQ(numbers(ObjectPaletteCatalogue::offeredRows("Ruvanta2", "php")), QList<int>({10, 16, 21, 55}));
    // Rows 160 to 188 inclusive are 29 rows, the same figure as familyTree has in the count table.
    EXPECT_EQ(numbers(ObjectPaletteCatalogue::offeredRows("familyTree", "php")), range(160, 188));
    // Seven numbers here and five from range(85, 89) make the 12 rows the count table gives Forms
    // on html.
    QList<int> formsHtml = {8, 9, 10, 11, 16, 22, 34};
    formsHtml << range(85, 89);
    EXPECT_EQ(numbers(ObjectPaletteCatalogue::offeredRows("Forms", "html")), formsHtml);
    // On php the same edition starts with the form components 1 to 7, ahead of the 12 rows it also
    // has on html.
    EXPECT_EQ(numbers(ObjectPaletteCatalogue::offeredRows("Forms", "php")).mid(0, 7), range(1, 7));

    // "All" in a row's list offers it to every edition, also one without a code.
    ObjectPaletteRow row = ObjectPaletteCatalogue::rows().at(20);
    // The row is a copy, so replacing its type list leaves the shared catalogue as it was for the
    // other tests.
    row.typeArray = {QStringLiteral("All")};
    EXPECT_TRUE(ObjectPaletteCatalogue::isOffered(row, QString(), QStringLiteral("html")));
    EXPECT_TRUE(ObjectPaletteCatalogue::isOffered(row, QStringLiteral("Cards"), QString()));
}

TEST(PaletteCatalogue, RowsCarryTheirTextsAndIconStyles)
{
    const QList<ObjectPaletteRow> &rows = ObjectPaletteCatalogue::rows();
    EXPECT_EQ(rows.at(42).title, QStringLiteral("Tear Off Tabs I"));
    EXPECT_EQ(rows.at(42).objectDescription,
              QStringLiteral("Column consisting of multiple equal sized rows.  Cut tabs on printed paper to create "
                             "\"tear away\" strips."));
    // Row 95 has one space between its sentences, rows 96 to 111 two.
    EXPECT_TRUE(rows.at(94).objectDescription.contains(QStringLiteral("area. Drag")));
    EXPECT_TRUE(rows.at(95).objectDescription.contains(QStringLiteral("area.  Drag")));
    EXPECT_EQ(rows.at(187).title, QStringLiteral("Cousin"));
    EXPECT_EQ(rows.at(187).dragAndDropCodeName, QStringLiteral("zib_sibling"));

    const QStringList shapes = SKTShapes::shapeNames();
    int outlines = 0, bubbles = 0;
    for (const ObjectPaletteRow &r : rows) {
        EXPECT_FALSE(r.objectDescription.isEmpty()) << r.number;
        EXPECT_FALSE(r.typeArray.isEmpty()) << r.number;
        EXPECT_EQ(r.isFormComponent(), r.number <= 7) << r.number;
        // A row that does not draw its own icon must have neither drawing flag set. The checks
        // further down concern drawn icons only, so it stops here.
        if (!r.createOwnImageFlag) {
            EXPECT_FALSE(r.shapeFlag || r.zoomBubbleImageFlag) << r.number;
            continue;
        }
        // On two booleans "not equal" means exactly one is set: a drawn icon is either an outline
        // or a zoom bubble.
        EXPECT_NE(r.shapeFlag, r.zoomBubbleImageFlag) << r.number;
        // A bool adds as 0 or 1, so these sums count the rows of each style.
        outlines += r.shapeFlag;
        bubbles += r.zoomBubbleImageFlag;
        // A drawn icon outlines a shape the canvas knows, the one its name inserts.
        EXPECT_TRUE(shapes.contains(r.imageName)) << r.number;
        // The drag name must end in an underscore and the image name, so an image name of "star"
        // needs a name ending in "_star". Row 96 is exempt.
        if (r.zoomBubbleImageFlag && r.number != 96) {
            EXPECT_TRUE(r.dragAndDropCodeName.endsWith(QLatin1Char('_') + r.imageName)) << r.number;
        }
    }
    EXPECT_EQ(outlines, 20);
    EXPECT_EQ(bubbles, 17);
}

TEST(PaletteCatalogue, EveryDragNameButTheRelativesHasAnInsertion)
{
    // The comparison below works in both directions: these five names must be unknown to the
    // inserter, and every other name in the catalogue must be known to it.
    const QSet<QString> relatives = {"zib_mother", "zib_father", "zib_brother", "zib_sister", "zib_sibling"};
    for (const ObjectPaletteRow &r : ObjectPaletteCatalogue::rows())
        EXPECT_EQ(ObjectInserter::isPaletteItem(r.dragAndDropCodeName), !relatives.contains(r.dragAndDropCodeName))
            << r.dragAndDropCodeName.toStdString();
}
