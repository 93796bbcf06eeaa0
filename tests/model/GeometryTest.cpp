// Drawing bounds and the box model.
#include "GeometryTestSupport.h"

#include "model/PageContext.h"
#include "model/SKTLine.h"

using geotest::EditionGuard;
using geotest::Page;

namespace {

struct DrawingBoundsCase
{
    const char *name;
    const char *kind; // "graphic", "line", "section"
    QRectF bounds;
    float zoom;
    float rotation;
    QRectF expected;
};

class DrawingBoundsTest : public ::testing::TestWithParam<DrawingBoundsCase>
{
};

TEST_P(DrawingBoundsTest, MatchesHandleOutsetAndStrips)
{
    // The guard fixes zoom, modes and button size for the test and restores them in its
    // destructor, so they also come back when a failed ASSERT returns early.
    EditionGuard guard;
    const DrawingBoundsCase &c = GetParam();
    SKTGraphicPtr g;
    if (QLatin1String(c.kind) == QLatin1String("line")) {
        g = std::make_shared<SKTLine>();
    } else if (QLatin1String(c.kind) == QLatin1String("section")) {
        auto t = std::make_shared<geotest::PlainSection>();
        t->setGridType(QStringLiteral("section"));
        g = t;
    } else {
        g = std::make_shared<SKTGraphic>();
    }
    g->setBounds(c.bounds);
    g->setRotationAngle(c.rotation);
    // This call has to precede the path check below: rotatedBoundingPath takes no zoom and the
    // guard holds the edition's zoom at 1, yet the path must match the bounds for c.zoom.
    const QRectF r = g->drawingBounds(c.zoom);
    EXPECT_NEAR(r.x(), c.expected.x(), 0.01) << c.name;
    EXPECT_NEAR(r.y(), c.expected.y(), 0.01) << c.name;
    EXPECT_NEAR(r.width(), c.expected.width(), 0.01) << c.name;
    EXPECT_NEAR(r.height(), c.expected.height(), 0.01) << c.name;
    // The rotated path is the hit area of a rotated graphic.
    EXPECT_NEAR(g->rotatedBoundingPath().boundingRect().width(), c.expected.width(), 0.01);
}

// A plain graphic grows on each side by half the drawn handle size plus 2: handles of 10, 5 and 20
// at zoom 1, 4 and 0.5 give 7, 4.5 and 12. The section adds a further 30 above and below and 2 at
// the sides, so its top is 400 - 37 = 363. A negative angle leaves the rectangle unturned. At 90
// degrees the 214 by 64 box becomes 64 by 214 around the same centre, starting at (200 - 32, 125 -
// 107). Each name becomes part of a test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingBoundsTest,
    ::testing::Values(
        DrawingBoundsCase{"zoom1", "graphic", {100, 100, 200, 50}, 1.0f, 0, {93, 93, 214, 64}},
        DrawingBoundsCase{"zoom4", "graphic", {100, 100, 200, 50}, 4.0f, 0, {95.5, 95.5, 209, 59}},
        DrawingBoundsCase{"zoomHalf", "graphic", {100, 100, 200, 50}, 0.5f, 0, {88, 88, 224, 74}},
        DrawingBoundsCase{"line", "line", {0, 0, 100, 0}, 1.0f, 0, {-52, -52, 204, 104}},
        DrawingBoundsCase{"section", "section", {0, 400, 1200, 300}, 1.0f, 0, {-9, 363, 1218, 374}},
        DrawingBoundsCase{"minus30", "graphic", {100, 100, 200, 50}, 1.0f, -30, {93, 93, 214, 64}},
        // Turned a quarter about its centre (200, 125).
        DrawingBoundsCase{"rot90", "graphic", {100, 100, 200, 50}, 1.0f, 90, {168, 18, 64, 214}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BoxModelTest, PercentMarginsMeasureTheBoxWithoutTheSectionButtons)
{
    EditionGuard guard;
    auto g = std::make_shared<SKTGraphic>();
    g->setBounds({0, 0, 300, 100});
    g->setLeftMargin(10);
    g->setLeftMarginType(QStringLiteral("%"));
    g->setTopMargin(10);
    g->setTopMarginType(QStringLiteral("%"));
    g->setRightMargin(10);
    g->setRightMarginType(QStringLiteral("pixel"));
    // The pixel margins and the nested rectangles are read only after this call, which works them
    // out from the values set above.
    g->drawBoxModel();
    EXPECT_FLOAT_EQ(g->leftMarginInPx(), 30.0f);
    EXPECT_FLOAT_EQ(g->topMarginInPx(), 10.0f); // 10 % of the height
    EXPECT_FLOAT_EQ(g->rightMarginInPx(), 10.0f);
    // The margins of 30 and 10 leave 260 of the 300 in width, and the top margin leaves 90 of the
    // 100 in height.
    EXPECT_EQ(g->noMarginRect(), QRectF(30, 10, 260, 90));

    auto s = std::make_shared<geotest::PlainSection>();
    s->setGridType(QStringLiteral("section"));
    // The section is 350 wide, 50 of it button strip. Ten per cent is taken from the remaining
    // 300, giving 30 and not 35.
    s->setBounds({0, 0, 350, 100});
    s->setLeftMargin(10);
    s->setLeftMarginType(QStringLiteral("%"));
    s->drawBoxModel();
    EXPECT_EQ(s->boundsWithoutHandle(), QRectF(0, 0, 300, 100));
    EXPECT_FLOAT_EQ(s->leftMarginInPx(), 30.0f);
}

TEST(BoxModelTest, BorderPaddingAndColumns)
{
    EditionGuard guard;
    auto g = std::make_shared<SKTGraphic>();
    g->setBounds({10, 20, 200, 100});
    g->setBorderWidth(3);
    g->setTopPadding(5);
    g->setLeftPadding(4);
    g->setRightPadding(6);
    g->setBottomPadding(7);
    g->drawBoxModel();
    // The border's rectangle moves in by 1 at the left and top, half of 3 in whole numbers, and
    // loses the full 3 in width and height.
    EXPECT_EQ(g->drawRect(), QRectF(11, 21, 197, 97));
    // Here the whole border goes from each side: 200 - 2 * 3 = 194 wide and 100 - 2 * 3 = 94 high.
    EXPECT_EQ(g->noMarginNoBorderRect(), QRectF(13, 23, 194, 94));
    // Only the paddings count in this one: 200 - 4 - 6 = 190 and 100 - 5 - 7 = 88. The content
    // rectangle below takes off border and paddings together, so it starts at 10 + 3 + 4 = 17.
    EXPECT_EQ(g->noPaddingNoMarginRect(), QRectF(14, 25, 190, 88));
    EXPECT_EQ(g->contentRect(), QRectF(17, 28, 184, 82));

    auto s = std::make_shared<geotest::PlainSection>();
    s->setGridType(QStringLiteral("sectionTemplate"));
    s->setBounds({0, 0, 1250, 300});
    s->setNumOfColumns(12);
    s->setBorderWidth(1);
    s->setLeftPadding(10);
    s->drawBoxModel();
    // 1200 without the button strip, less padding and border, plus a point per column.
    EXPECT_EQ(s->contentRect(), QRectF(11, 1, 1200 - 10 - 2 + 12, 298));
}

TEST(BoxModelTest, OversizedMarginsAndPaddingsGiveEmptyRectangles)
{
    EditionGuard guard;
    auto g = std::make_shared<SKTGraphic>();
    g->setBounds({0, 0, 100, 50});
    // Each pair asks for more than there is: margins of 160 in a width of 100, paddings of 80 in a
    // height of 50, and a border wider than the whole graphic. Sizes must stop at zero instead of
    // going negative.
    g->setLeftMargin(80);
    g->setRightMargin(80);
    g->setTopPadding(40);
    g->setBottomPadding(40);
    g->setBorderWidth(200);
    g->drawBoxModel();
    for (const QRectF &r : {g->drawRect(), g->noMarginRect(), g->noMarginNoBorderRect(), g->noPaddingNoMarginRect(),
                            g->contentRect()}) {
        EXPECT_GE(r.width(), 0);
        EXPECT_GE(r.height(), 0);
    }
    EXPECT_EQ(g->noMarginRect().width(), 0);
    EXPECT_EQ(g->contentRect().height(), 0);
}

// boundsHeight is the outer height before the level is applied, expectedHeight the outer height
// after it, and contentAfter the height of contentRect once the box model is drawn again.
struct LevelCase
{
    const char *name;
    int border;
    double boundsHeight;
    double expectedHeight;
    double contentAfter;
};

class ApplyLevelTest : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(ApplyLevelTest, ContentKeepsItsHeight)
{
    EditionGuard guard;
    const LevelCase &c = GetParam();
    auto g = std::make_shared<SKTGraphic>();
    g->setBounds({40, 60, 300, c.boundsHeight});
    g->setBorderWidth(c.border);
    // One call to applyPaddingAndMargin also handles sides other than the one it names, so the
    // other seven levels are set to None and only the top padding can add height.
    for (const char *key : {"topMarginLevelString", "bottomMarginLevelString", "leftMarginLevelString",
                            "rightMarginLevelString", "bottomPaddingLevelString", "leftPaddingLevelString",
                            "rightPaddingLevelString"})
        g->setValue(QLatin1String(key), QStringLiteral("None"));
    g->setTopPaddingLevelString(QStringLiteral("Medium"));
    g->drawingBounds(1);
    g->applyPaddingAndMargin(QStringLiteral("top"));
    EXPECT_EQ(g->topPadding(), 30);
    EXPECT_EQ(g->topPaddingType(), QStringLiteral("pixel"));
    EXPECT_EQ(g->leftPaddingType(), QStringLiteral("%"));
    // The origin stays put; the added height goes to the bottom edge.
    EXPECT_EQ(g->bounds(), QRectF(40, 60, 300, c.expectedHeight));
    g->drawBoxModel();
    EXPECT_EQ(g->contentRect().height(), c.contentAfter);
}

// Without a border, 100 + 30 = 130, and taking the padding off again leaves 100. With a border of
// 2, the 104 holds 100 of content, 30 more makes the new outer height 130, and the content then
// measures 130 - 30 - 4 = 96.
INSTANTIATE_TEST_SUITE_P(Cases, ApplyLevelTest,
                         ::testing::Values(LevelCase{"noBorder", 0, 100, 130, 100},
                                           LevelCase{"border2", 2, 104, 130, 96}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ApplyLevelTest, EveryLevelOfTheTableAndUnknownNames)
{
    EditionGuard guard;
    // Vertical values are pixels and horizontal ones are percentages, so each level has a pair of
    // numbers.
    const struct
    {
        const char *level;
        int vertical;
        int horizontal;
    } levels[] = {{"None", 0, 0}, {"Tiny", 10, 2}, {"Small", 20, 5}, {"Medium", 30, 10},
                  {"Large", 50, 15}, {"XL", 75, 20}, {"XXL", 100, 30}};
    for (const auto &l : levels) {
        // A new graphic for each level keeps the starting height at 100, so heights from earlier
        // levels do not add up.
        auto g = std::make_shared<SKTGraphic>();
        g->setBounds({0, 0, 200, 100});
        g->setBottomMarginLevelString(QLatin1String(l.level));
        g->setRightPaddingLevelString(QLatin1String(l.level));
        g->drawingBounds(1);
        // The call names the bottom, yet the right padding level is applied too. Only the vertical
        // value may change the height, as the last check shows.
        g->applyPaddingAndMargin(QStringLiteral("bottom"));
        EXPECT_EQ(g->bottomMargin(), l.vertical) << l.level;
        EXPECT_EQ(g->bottomMarginType(), QStringLiteral("pixel"));
        EXPECT_EQ(g->rightPadding(), l.horizontal) << l.level;
        EXPECT_EQ(g->rightPaddingType(), QStringLiteral("%"));
        EXPECT_EQ(g->height(), 100 + l.vertical) << l.level;
    }
    // A name outside the table leaves value and unit as they are.
    auto g = std::make_shared<SKTGraphic>();
    g->setBounds({0, 0, 200, 100});
    g->setTopMargin(7);
    g->setTopMarginType(QStringLiteral("%"));
    g->setTopMarginLevelString(QStringLiteral("Huge"));
    g->applyPaddingAndMargin(QStringLiteral("top"));
    EXPECT_EQ(g->topMargin(), 7);
    EXPECT_EQ(g->topMarginType(), QStringLiteral("%"));
}

TEST(ApplyLevelTest, AGrowingSectionPushesItsMembersAndTheSectionsBelow)
{
    EditionGuard guard;
    // The sections find their members and neighbours through this page, and the numbers given to
    // add and addSection tie each text to its section.
    Page page;
    auto s1 = page.addSection({0, 0, 1200, 200}, 1);
    auto m1 = page.add<SKTText>({10, 50, 100, 40}, 1);
    auto s2 = page.addSection({0, 240, 1200, 200}, 2);
    auto m2 = page.add<SKTText>({10, 300, 100, 40}, 2);
    auto s3 = page.addSection({0, 500, 1200, 200}, 3);
    // XL is 75 points at the top, so the section grows from 200 to 275. The next one starts at
    // 240, so it and everything below move by 275 - 240 = 35, not by the full 75.
    s1->setTopPaddingLevelString(QStringLiteral("XL"));
    s1->drawingBounds(1);
    s1->applyPaddingAndMargin(QStringLiteral("top"));
    EXPECT_EQ(s1->bounds(), QRectF(0, 0, 1200, 275));
    EXPECT_EQ(m1->bounds().y(), 125); // its own members follow the top padding
    // The strip it grows into (200 to 275) reaches 35 into the section below.
    EXPECT_EQ(s2->bounds().y(), 275);
    EXPECT_EQ(m2->bounds().y(), 335);
    EXPECT_EQ(s3->bounds().y(), 535);

    // Shrinking the top moves the members back up and nothing else.
    s1->setTopPaddingLevelString(QStringLiteral("None"));
    s1->drawingBounds(1);
    s1->applyPaddingAndMargin(QStringLiteral("top"));
    EXPECT_EQ(s1->bounds(), QRectF(0, 0, 1200, 200));
    EXPECT_EQ(m1->bounds().y(), 50);
    // The gap that opens is not closed: the section below stays at 275 and does not return to 240.
    EXPECT_EQ(s2->bounds().y(), 275);
}

} // namespace
