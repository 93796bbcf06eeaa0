// The design form of a responsive edition keeps every table, section and
// widget cell: read back, it gives the same page text, and the cells keep
// their line breaks, "<" and "&".
#include "GeneratorTestInputs.h"
#include "../htmlgen/ResponsiveTestSupport.h"
#include "ReaderTestUtil.h"
#include "htmlgen/PageGenerator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace readertest;
using namespace responsivetest;

namespace {

// A text box outside every section, and a section holding a 2x2 table, a
// navigation bar, a text carousel and a panel.
void buildRoundTripPage(SKTDocument &doc)
{
    // Inserting at index 0 puts each new graphic in front of the earlier ones. The section is
    // added first and so ends up rear-most, behind the grids that lie on it.
    auto add = [&doc](const SKTGraphicPtr &g) { doc.insertGraphic(g, 0); };
    // A section spans the page width (1250) as the reader gives it back.
    add(grid(QStringLiteral("section"), QPointF(0, 100), {625, 625}, {400}));
    // Ends at y 60, while the section begins at y 100, so the box belongs to no section.
    add(textBox(QRectF(20, 20, 300, 40), QStringLiteral("Free box & more")));
    // The cells carry a line break, "<", "&" and a literal tag, the characters that are easily
    // lost or escaped twice on the way through HTML.
    add(grid(QStringLiteral("table"), QPointF(20, 120), {100, 100}, {40, 40},
             {QStringLiteral("line one\nline two"), QStringLiteral("a < b"), QStringLiteral("fish & chips"),
              QStringLiteral("<b>not bold</b>")}));
    add(grid(QStringLiteral("navbar"), QPointF(20, 220), {80, 80, 80}, {40},
             {QStringLiteral("Brand"), QStringLiteral("Home"), QStringLiteral("About")}));
    // Six texts for two columns and three rows; the first two are empty, so blank cells have to
    // survive the trip as well.
    add(grid(QStringLiteral("text_carousel"), QPointF(420, 120), {150, 150}, {20, 60, 30},
             {QString(), QString(), QStringLiteral("Quote one"), QStringLiteral("Quote two"), QStringLiteral("Ann"),
              QStringLiteral("Bob")}));
    add(grid(QStringLiteral("collapsible_text_panel"), QPointF(420, 300), {300}, {30, 60},
             {QStringLiteral("Open me"), QStringLiteral("Panel text\nsecond line")}));
}

// Sorting makes the comparison independent of the order of graphics and cells, while repeated
// texts stay in the list, so losing one of several equal cells is noticed. Graphics that are not
// tables are passed over.
QStringList cellTexts(const SKTGraphicList &graphics)
{
    QStringList texts;
    for (const SKTGraphicPtr &g : graphics) {
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g)) {
            for (const myTextViewPtr &c : t->cellHelperArray())
                texts << c->text();
        }
    }
    texts.sort();
    return texts;
}

} // namespace

TEST(ResponsiveRoundTrip, DesignFormKeepsEveryCellAndReadsBackToTheSameText)
{
    // Declared first and therefore destroyed last, after both documents and the temporary folder.
    ResponsiveEdition edition;
    QTemporaryDir site;
    PagePlace place{site.path(), QStringLiteral("page"), QStringLiteral("html")};

    SKTDocument original;
    original.setTempSavePathLocal(site.path());
    original.setPageName(place.pageName);
    original.setPageFileExtension(QStringLiteral("html"));
    original.setEncodingType(QStringLiteral("UTF-8"));
    buildRoundTripPage(original);
    // Collected before generating, so the expectation comes from the page as built.
    const QStringList expectedCells = cellTexts(original.graphics());
    const QString first = PageGenerator::generateSourceCode(original, place.pageName, false, false, testsupport::localInputs());
    for (const char *needle : {"line one<br>line two", "a < b", "fish & chips", "Quote two", "Panel text<br>second line",
                               "Free box &amp; more"})
        EXPECT_TRUE(first.contains(QLatin1String(needle))) << "the design form lacks " << needle;
    // An escaped break tag would appear as visible text in the cell instead of breaking the line.
    EXPECT_FALSE(first.contains(QLatin1String("&lt;br&gt;")));

    SKTDocument copy;
    const ReadOutcome read = readStoredPage(copy, place, first);
    // Stops the test here on a failed read, since its empty lists would only cause misleading
    // failures below.
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.graphics.size(), original.graphics().size());
    EXPECT_EQ(cellTexts(read.graphics), expectedCells);
    // Restores the stacking order front to back, which the second page text must share with the
    // first.
    insertRead(copy, read.graphics);
    copy.setTempSavePathLocal(site.path());
    const QString second = PageGenerator::generateSourceCode(copy, place.pageName, false, false, testsupport::localInputs());
    if (first != second && qEnvironmentVariableIsSet("ZIB_DUMP_ROUNDTRIP")) {
        testsupport::writeFile(QStringLiteral("/tmp/rrt_first.html"), first.toUtf8());
        testsupport::writeFile(QStringLiteral("/tmp/rrt_second.html"), second.toUtf8());
    }
    // Comparing to a bool keeps gtest from printing both whole pages; the message shows just the
    // first differing lines.
    EXPECT_TRUE(first == second) << "first difference at " << firstDifference(second, first).toStdString();
}
