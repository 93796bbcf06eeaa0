// The section arrangement: which column takes a fragment, the margins that
// stand for vertical gaps, colours, video backgrounds and shifts.
#include "ResponsiveTestSupport.h"
#include "WriterTestSupport.h"

#include "htmlgen/ResponsivePage.h"
#include "htmlgen/ResponsiveWriters.h"

#include <gtest/gtest.h>

using namespace responsivetest;

namespace {

// Checks how a section distributes positioned fragments over its columns and which CSS comes out.
// The arrangement tests build a section with grid, wrap it in a Page to get a writer context, put
// fragments with known rectangles in the context's sourceCodeArray and call
// arrangeResponsiveElements, which returns the section's texts and marks the fragments it placed.
// Expected margins are worked out from the columns' own rectangles, not from the sizes given to
// grid, so an inset by the border does not upset them. The last two tests call the column table
// and the clearing block directly.
CodeWidgetHelperPtr fragment(const QRectF &rect, const QString &name, bool table = false)
{
    auto f = std::make_shared<CodeWidgetHelper>();
    f->rect = rect;
    f->headerString = QStringLiteral(".%1{position:absolute;left:%2px;top:%3px;width:%4px;height:%5px;margin-top:0;margin-bottom:0;}")
                          .arg(name).arg(int(rect.x())).arg(int(rect.y())).arg(int(rect.width())).arg(int(rect.height()));
    f->bodyString = QStringLiteral("<div class=%1></div>").arg(name);
    if (table) {
        // A table's margins stand in a second rule whose class is the name plus "t"; this is the
        // rule in which the table's bottom margin is later expected.
        f->partOfTableFlag = true;
        f->tableHeaderString = QStringLiteral(".%1t{margin-top:0px;margin-bottom:0px;}").arg(name);
    }
    return f;
}

// Members are built in the order they are declared, so the edition is already in force when
// contextFor makes the context.
struct Page
{
    ResponsiveEdition edition;
    SKTGraphicList graphics;
    WriterContext ctx;
    explicit Page(const SKTGraphicList &g) : graphics(g), ctx(writertest::contextFor(g, true))
    {
        ctx.responsive = true;
        // The name shows up in the output the tests look for: as the prefix of class names such as
        // page_section1_1 and as the folder in page/clip.mp4.
        ctx.pageName = QStringLiteral("page");
    }
};

} // namespace

// The gaps follow from the rectangles. "upper" ends at 110 + 20 = 130 and "lower" starts at 170,
// which gives 40; "lower" ends at 190 and the table starts at 300, which gives 110. The table
// itself ends at 300 + 50 = 350, the number subtracted from the column's lower edge.
TEST(ResponsiveArrangement, FragmentsGoToTheFirstColumnTheyMeetWithGapMargins)
{
    auto section = grid(QStringLiteral("section"), QPointF(0, 100), {200, 200}, {300});
    Page p({section});
    // Across both columns: the first column takes it. Two in column 2: the
    // upper gets the gap to the lower, the lower no top margin.
    p.ctx.sourceCodeArray = {fragment(QRectF(150, 120, 100, 20), QStringLiteral("across")),
                             fragment(QRectF(250, 110, 50, 20), QStringLiteral("upper")),
                             fragment(QRectF(250, 170, 50, 20), QStringLiteral("lower")),
                             fragment(QRectF(210, 300, 50, 50), QStringLiteral("tbl"), true)};
    const CodeWidgetHelperPtr out = arrangeResponsiveElements(*section, p.ctx);
    const QString body = out->bodyString;
    // The columns' own rectangles (the layout sets them inside the section's border).
    const myTextView &c0 = *section->cellHelperArray().at(0);
    const myTextView &c1 = *section->cellHelperArray().at(1);
    // Columns count from 0, so this finds where the second column opens in the body; text before
    // it belongs to the first. The trailing space stops the match at the end of the class name.
    const qsizetype column1 = body.indexOf(QLatin1String("page_section1_1 "));
    // Fatal, because with -1 for a column that was not found the comparison for "upper" would say
    // nothing about its place.
    ASSERT_GT(column1, 0);
    EXPECT_LT(body.indexOf(QLatin1String("class=across")), column1);
    EXPECT_GT(body.indexOf(QLatin1String("class=upper")), column1);
    const QString &css = out->headerString;
    // Plain fragments in a two-column section: top margin, gap, no bottom margin to the column's end.
    EXPECT_CONTAINS(css, QStringLiteral(".across{width:100%;height:100%;margin-top:%1px;margin-bottom:0;}").arg(120 - c0.originY()));
    // One arg call fills both %1 places, so the expected rule holds the same top margin twice,
    // followed by the gap of 40 to "lower".
    EXPECT_CONTAINS(css, QStringLiteral(".upper{width:100%;height:100%;margin-top:%1px;margin-top:%1px;margin-bottom:40px;}")
                             .arg(110 - c1.originY()));
    EXPECT_CONTAINS(css, ".lower{width:100%;height:100%;margin-top:0;margin-bottom:110px;}");
    // A table fragment always gets its distance to the column's end.
    EXPECT_CONTAINS(css, QStringLiteral(".tblt{margin-top:0px;margin-bottom:%1px;}").arg(c1.originY() + c1.height() - 350));
    for (const CodeWidgetHelperPtr &f : p.ctx.sourceCodeArray)
        EXPECT_TRUE(f->addedToGrid);
}

// The box's top margin runs from the column's top to 50, not from the menu's lower edge at 30: a
// fixed menu takes no room from the fragments below it. The bottom margin runs from 50 + 100 = 150
// to the column's end.
TEST(ResponsiveArrangement, OneColumnSectionsGiveTopAndBottomMarginsAndFixedMenusKeepThem)
{
    auto section = grid(QStringLiteral("section"), QPointF(0, 0), {400}, {200});
    Page p({section});
    auto menu = fragment(QRectF(0, 0, 400, 30), QStringLiteral("menu"));
    menu->fixedNavigationMenuFlag = 1;
    menu->responsiveResizeFlag = 1; // keeps its size and margins
    p.ctx.sourceCodeArray = {menu, fragment(QRectF(10, 50, 100, 100), QStringLiteral("box"))};
    const QString css = arrangeResponsiveElements(*section, p.ctx)->headerString;
    const myTextView &c = *section->cellHelperArray().at(0);
    // Only left and top are gone from the menu's rule; position, pixel size and zero margins stay
    // as fragment wrote them.
    EXPECT_CONTAINS(css, ".menu{position:absolute;width:400px;height:30px;margin-top:0;margin-bottom:0;}");
    EXPECT_CONTAINS(css, QStringLiteral(".box{width:100%;height:100%;margin-top:%1px;margin-top:%1px;margin-bottom:%2px;}")
                             .arg(50 - c.originY())
                             .arg(c.originY() + c.height() - 150));
}

// Runs a table of cases, each changing a plain section of two columns in one way. Every expected
// string must occur in the output and every absent string must not; "what" names the case in a
// failure message.
TEST(ResponsiveArrangement, SectionRulesByColourVideoShiftAndUnits)
{
    struct Case
    {
        const char *what;
        std::function<void(SKTTable &)> set;
        QStringList expected, absent;
    };
    const QList<Case> cases = {
        {"same colours: colour on the section, no same-height script",
         [](SKTTable &s) {
             s.setBackgroundHexColorString(QStringLiteral("AABBCC"));
             for (const auto &c : s.cellHelperArray())
                 c->setBackgroundHexColorString(QStringLiteral("112233"));
         },
         {"background-color:#AABBCC;", ".page_section1_0{\nbackground-color:#112233;"},
         {"<script>"}},
        {"different colours: the script, no section colour",
         [](SKTTable &s) {
             // Only the first column is given a colour, so the two columns differ. That brings in
             // the script that evens out their heights and keeps the section's own colour out.
             s.setBackgroundHexColorString(QStringLiteral("AABBCC"));
             s.cellHelperArray().at(0)->setBackgroundHexColorString(QStringLiteral("112233"));
         },
         {"$(\".page_section1_column\").height(maxHeight);"},
         {"background-color:#AABBCC;"}},
        {"video background",
         [](SKTTable &s) { s.setVideoBackground(QStringLiteral("clip.mp4")); },
         {"#page_background1 {\nposition: absolute;", "height:100vh;", "<source src=\"page/clip.mp4\" type=\"video/mp4\">"},
         {"min-height:"}},
        {"pull -2 writes 2, push 3",
         [](SKTTable &s) {
             // The direction is carried by the type and the size by the number: a Pull of -2 must
             // come out as pull-2, without the minus sign doubling the hyphen.
             s.cellHelperArray().at(0)->setSmallGridColumns_shiftType(QStringLiteral("Pull"));
             s.cellHelperArray().at(0)->setSmallGridColumns_shift(-2);
             s.cellHelperArray().at(1)->setLargeGridColumns_shiftType(QStringLiteral("Push"));
             s.cellHelperArray().at(1)->setLargeGridColumns_shift(3);
         },
         {" col-sm-pull-2\"", " col-lg-push-3\""},
         {"pull--2"}},
        {"0 % and pixel units",
         [](SKTTable &s) {
             // The type "pixel" becomes the unit px, while a zero is written bare even when its
             // type is a percentage.
             s.setTopPadding(10);
             s.setTopPaddingType(QStringLiteral("pixel"));
             s.setLeftMargin(0);
             s.setLeftMarginType(QStringLiteral("%"));
         },
         {"padding-top:10px;", "margin-left:0;"},
         {"margin-left:0%;"}},
        {"hidden at first, scroll override without a picture",
         [](SKTTable &s) {
             s.setInitialLaunchStateFlag(1);
             s.setParallaxScrollEffect(QStringLiteral("Scroll"));
         },
         {"display:none;", "@media only screen and (max-device-width: 1024px){\n.page_section1{\nbackground-attachment: scroll;"},
         {}},
    };
    for (const Case &c : cases) {
        // A new section for every case keeps one case's settings from reaching the next.
        auto section = grid(QStringLiteral("section"), QPointF(0, 0), {200, 200}, {100});
        c.set(*section);
        Page p({section});
        const CodeWidgetHelperPtr out = arrangeResponsiveElements(*section, p.ctx);
        // The three texts are searched as one, so a case need not say whether its string belongs
        // to the CSS, the markup or the script.
        const QString all = out->headerString + out->bodyString + out->javaScriptString;
        for (const QString &e : c.expected)
            EXPECT_CONTAINS(all, e) << c.what;
        for (const QString &a : c.absent)
            EXPECT_NOT_CONTAINS(all, a) << c.what;
    }
}

TEST(ResponsiveArrangement, AFragmentMeetingNoColumnStandsAsABlockOfItsOwn)
{
    auto section = grid(QStringLiteral("section"), QPointF(0, 0), {200}, {100});
    Page p({section});
    // Its x of 10 lies within the column's width; it misses the column only because its top, 500,
    // is far below the section's height of 100.
    auto loose = fragment(QRectF(10, 500, 50, 20), QStringLiteral("loose"));
    p.ctx.sourceCodeArray = {loose};
    arrangeResponsiveElements(*section, p.ctx);
    EXPECT_FALSE(loose->addedToGrid);
    // The block takes over what the arrangement left: the absolute position is dropped so that it
    // flows with the page, and the fragment's top is kept as the block's originY.
    const CodeWidgetHelperPtr block = looseFragmentBlock(loose, p.ctx);
    EXPECT_CONTAINS(block->bodyString, "<div class=\"col-xs-12\">\n<div class=loose></div>");
    EXPECT_NOT_CONTAINS(block->headerString, "position:absolute;");
    EXPECT_EQ(block->originY, 500);
}

TEST(ResponsiveArrangement, ColumnTableLayoutPlacesFragmentsOnSquares)
{
    ResponsiveEdition edition;
    auto section = grid(QStringLiteral("section"), QPointF(0, 0), {60}, {60});
    const myTextView &c = *section->cellHelperArray().at(0);
    // Half the shorter side, and at least 1 so that the divisions below are valid. A column of 60
    // by 60 would give squares of 30, two each way, hence four cells.
    const int u = std::max(1, std::min(c.width(), c.height()) / 2);
    // Starting at the column's own corner with a side of exactly one square, the fragment fills a
    // single cell. No cell is merged, so the count of td equals the number of squares.
    auto f = fragment(QRectF(c.originX(), c.originY(), u, u), QStringLiteral("sq"));
    const QString table = generateTableForSectionColumn(*section, 0, u, {f});
    EXPECT_CONTAINS(table, "rowspan=1 colspan=1 valign=top>\n<div class=sq></div>\n</td>");
    EXPECT_CONTAINS(table, QStringLiteral("<td height=%1 width=").arg(u));
    EXPECT_EQ(table.count(QLatin1String("<td")), (c.width() / u) * (c.height() / u));
    // No spacing: nothing, rather than a division by zero.
    EXPECT_TRUE(generateTableForSectionColumn(*section, 0, 0, {f}).isEmpty());
}

TEST(ResponsiveArrangement, ColumnClearingBlockHasItsThreeQueries)
{
    const QString block = ResponsivePage::columnClearingBlock();
    // The exact length pins the whole block, so even a change of white space fails here and the
    // number must be changed with the text.
    EXPECT_EQ(block.size(), 1398);
    // The steps follow from the grid of twelve: columns one unit wide start a new row at every
    // 12n+1, columns six units wide at every 2n+1.
    EXPECT_TRUE(block.startsWith(QLatin1String("@media (min-width:767px){\n.col-lg-1:nth-child(12n+1),\n")));
    EXPECT_TRUE(block.endsWith(QLatin1String(".col-lg-6:nth-child(2n+1){\nclear: left;\n}}\n")));
}
