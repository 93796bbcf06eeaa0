// Resizing by handle: fixed layout with flips and image ratio, and the
// responsive rules with sections.
#include "GeometryTestSupport.h"

#include <QImage>
#include <cmath>

using geotest::EditionGuard;
using geotest::Page;

namespace {

// The overrides count the flips a drag asks for and do not call the base versions, so a test sees
// the number of flips apart from any effect they have.
class FlipCounting : public SKTGraphic
{
public:
    int horizontal = 0;
    int vertical = 0;
    void flipHorizontally() override { ++horizontal; }
    void flipVertically() override { ++vertical; }
};

struct FixedCase
{
    const char *name;
    // Handles go row by row around the rectangle: 1, 2, 3 along the top, 4 and 5 at the left and
    // right sides, 6, 7, 8 along the bottom.
    int handle;
    QPointF point;
    // Given as x, y, width, height, so an edge that moves on the left or top changes two of the
    // four numbers.
    QRectF expected;
    // The handle under the pointer after the drag; it differs from the one passed in once an edge
    // has crossed the opposite one.
    int expectedHandle;
    int hFlips;
    int vFlips;
};

class FixedResizeTest : public ::testing::TestWithParam<FixedCase>
{
};

TEST_P(FixedResizeTest, EdgesFollowThePointer)
{
    EditionGuard guard;
    const FixedCase &c = GetParam();
    FlipCounting g;
    // Each case starts with left 100, right 300, top 100 and bottom 200; the expected rectangles
    // are worked out from these edges.
    g.setBounds({100, 100, 200, 100});
    EXPECT_EQ(g.resizeByMovingHandle(c.handle, c.point), c.expectedHandle) << c.name;
    EXPECT_EQ(g.bounds(), c.expected) << c.name;
    EXPECT_EQ(g.horizontal, c.hFlips) << c.name;
    EXPECT_EQ(g.vertical, c.vFlips) << c.name;
}

// A side handle ignores the other axis: h4 at (120, 999) moves the left edge to 120 and leaves the
// height alone. In h5_flips_to_4 the right edge goes to 50, past the left edge at 100, so the
// rectangle spans 50 to 100, the drag goes on as handle 4 and one flip is counted. A corner can
// cross on both axes, as h1 does, and flips once for each. In h8_flat the edges meet without
// crossing, which gives size zero but no flip.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedResizeTest,
    ::testing::Values(FixedCase{"h8", 8, {350, 260}, {100, 100, 250, 160}, 8, 0, 0},
                      FixedCase{"h1", 1, {150, 120}, {150, 120, 150, 80}, 1, 0, 0},
                      FixedCase{"h2", 2, {0, 80}, {100, 80, 200, 120}, 2, 0, 0},
                      FixedCase{"h3", 3, {310, 90}, {100, 90, 210, 110}, 3, 0, 0},
                      FixedCase{"h4", 4, {120, 999}, {120, 100, 180, 100}, 4, 0, 0},
                      FixedCase{"h6", 6, {90, 210}, {90, 100, 210, 110}, 6, 0, 0},
                      FixedCase{"h7", 7, {0, 130}, {100, 100, 200, 30}, 7, 0, 0},
                      FixedCase{"h5_flips_to_4", 5, {50, 150}, {50, 100, 50, 100}, 4, 1, 0},
                      FixedCase{"h2_flips_to_7", 2, {150, 250}, {100, 200, 200, 50}, 7, 0, 1},
                      FixedCase{"h1_double_flip_to_8", 1, {350, 250}, {300, 200, 50, 50}, 8, 1, 1},
                      FixedCase{"h8_flat", 8, {100, 100}, {100, 100, 0, 0}, 8, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The table cases are registered under the prefix Cases/, so this plain test can share the suite
// name without mixing two fixtures.
TEST(FixedResizeTest, FlippedDragGoesOnWithTheNewHandle)
{
    EditionGuard guard;
    SKTImage image;
    image.setBounds({100, 100, 200, 100});
    // The right edge lands 50 to the left of the fixed edge at 100. The width is then 50, and the
    // ratio turns that into a height of 25.
    int h = image.resizeByMovingHandle(5, {50, 150});
    EXPECT_EQ(h, 4);
    EXPECT_TRUE(image.flippedHorizontally());
    // Turned over sideways only, keeping its ratio 2.
    EXPECT_FALSE(image.flippedVertically());
    EXPECT_EQ(image.bounds(), QRectF(50, 100, 50, 25));
    // The returned handle must be passed to the next call. As handle 4, the pointer at 20 moves
    // the left edge while the right stays at 100, giving width 80 and height 40; passing 5 again
    // would move the wrong edge.
    h = image.resizeByMovingHandle(h, {20, 150});
    EXPECT_EQ(h, 4);
    EXPECT_EQ(image.bounds(), QRectF(20, 100, 80, 40));
}

struct ImageCase
{
    const char *name;
    int handle;
    QPointF point;
    QRectF expected;
};

class ImageRatioTest : public ::testing::TestWithParam<ImageCase>
{
};

// The returned handle is not looked at here because no row crosses an edge; the crossing drags
// have their own table below.
TEST_P(ImageRatioTest, KeepsRatioTwo)
{
    EditionGuard guard;
    const ImageCase &c = GetParam();
    SKTImage image;
    image.setBounds({100, 100, 200, 100});
    image.resizeByMovingHandle(c.handle, c.point);
    EXPECT_EQ(image.bounds(), c.expected) << c.name;
}

// A side handle sets one size and the ratio sets the other: h7 at y 250 makes the height 150 and
// so the width 300, while h5 at x 400 makes the width 300 and so the height 150. For h8 the
// pointer asks for 250 by 150; the height gives 300 by 150, where the width would have given 250
// by 125.
INSTANTIATE_TEST_SUITE_P(Cases, ImageRatioTest,
                         ::testing::Values(ImageCase{"h7_down_50", 7, {200, 250}, {100, 100, 300, 150}},
                                           ImageCase{"h5_right_100", 5, {400, 150}, {100, 100, 300, 150}},
                                           // The vertical drag decides both sizes.
                                           ImageCase{"h8_follows_vertical", 8, {350, 250}, {100, 100, 300, 150}},
                                           ImageCase{"h4_left", 4, {0, 150}, {0, 100, 300, 150}}),
                         [](const auto &info) { return std::string(info.param.name); });

// An image turned over by a drag keeps a positive size both ways, so it
// can still be clicked and is written with its real width.
struct ImageFlipCase
{
    const char *name;
    int handle;
    QPointF point;
    QRectF expected;
    // The caller has to continue the drag with this handle, just as for a plain graphic.
    int expectedHandle;
    bool hFlipped;
    bool vFlipped;
};

class ImageFlipTest : public ::testing::TestWithParam<ImageFlipCase>
{
};

TEST_P(ImageFlipTest, TurnsOverWithPositiveSize)
{
    EditionGuard guard;
    const ImageFlipCase &c = GetParam();
    SKTImage image;
    image.setBounds({100, 100, 200, 100});
    EXPECT_EQ(image.resizeByMovingHandle(c.handle, c.point), c.expectedHandle) << c.name;
    EXPECT_EQ(image.bounds(), c.expected) << c.name;
    // The expected rectangles already have positive sizes; these two checks state the rule by
    // itself, so a row written with a negative size would fail as well.
    EXPECT_GE(image.bounds().width(), 0) << c.name;
    EXPECT_GE(image.bounds().height(), 0) << c.name;
    EXPECT_EQ(image.flippedHorizontally(), c.hFlipped) << c.name;
    EXPECT_EQ(image.flippedVertically(), c.vFlipped) << c.name;
}

// A corner is worked out one edge at a time, and the ratio is applied after each. In
// h1_past_lower_right the left edge goes to 350, past the right edge at 300, which leaves 50 by 25
// with the bottom at 125. The top edge then goes to 250, past that bottom, so the height is 125
// and the width 250. Taking the top edge first would give another rectangle. h3 shows the same
// order: width 200 first, then height 60 and width 120.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFlipTest,
    ::testing::Values(ImageFlipCase{"h2_down_past_bottom", 2, {150, 250}, {100, 200, 100, 50}, 7, false, true},
                      ImageFlipCase{"h7_up_past_top", 7, {150, 50}, {100, 50, 100, 50}, 2, false, true},
                      ImageFlipCase{"h3_down_past_bottom", 3, {300, 260}, {100, 200, 120, 60}, 8, false, true},
                      ImageFlipCase{"h6_up_past_top", 6, {50, 50}, {50, 50, 100, 50}, 1, false, true},
                      ImageFlipCase{"h5_left_past_left", 5, {50, 150}, {50, 100, 50, 25}, 4, true, false},
                      ImageFlipCase{"h4_right_past_right", 4, {400, 150}, {300, 100, 100, 50}, 5, true, false},
                      // Left, then top edge: turned over both ways.
                      ImageFlipCase{"h1_past_lower_right", 1, {350, 250}, {300, 125, 250, 125}, 8, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImageRatioTest, FlatImageHasNoRatioAndStaysFinite)
{
    EditionGuard guard;
    SKTImage image;
    // With height 0 the ratio would be 50 divided by 0, and an infinite value would spread into
    // the bounds. The drag therefore sizes the image freely, to 60 by 40.
    image.setBounds({100, 100, 50, 0});
    image.resizeByMovingHandle(8, {160, 140});
    EXPECT_TRUE(std::isfinite(image.bounds().width()));
    EXPECT_TRUE(std::isfinite(image.bounds().height()));
    EXPECT_EQ(image.bounds(), QRectF(100, 100, 60, 40));

    // With a picture its own proportions stand in.
    SKTImage pictured;
    // A 40 by 20 picture has ratio 2, so the height of 40 gives a width of 80 although the pointer
    // is 60 from the left edge.
    pictured.setInputImage(QImage(40, 20, QImage::Format_ARGB32));
    pictured.setBounds({100, 100, 0, 0});
    pictured.resizeByMovingHandle(8, {160, 140});
    EXPECT_EQ(pictured.bounds(), QRectF(100, 100, 80, 40));
}

TEST(ImageRatioTest, OriginalRectFollowsTheNewBoundsUnderAReflection)
{
    EditionGuard guard;
    SKTImage image;
    image.setBounds({0, 0, 200, 100});
    // The bounds take in the reflection: a picture 100 high with half of that below it fills the
    // height of 150 reached by the drag. The kept ratio of 2 applies to the whole bounds, not to
    // the picture alone.
    image.setReflection(0.5);
    image.resizeByMovingHandle(7, {0, 150});
    EXPECT_EQ(image.bounds(), QRectF(0, 0, 300, 150));
    EXPECT_EQ(image.originalImageRect(), QRectF(0, 0, 300, 100));
}

TEST(RotatedResizeTest, WorksUnrotatedAndPutsTheAngleBack)
{
    EditionGuard guard;
    class AngleWatch : public SKTGraphic
    {
    public:
        float angleWhenSet = -1;
        void setBounds(const QRectF &r) override
        {
            // The angle is noted before the base class stores the rectangle. Each call overwrites
            // the last, so after the drag the field holds the angle at the final change of bounds.
            angleWhenSet = rotationAngle();
            SKTGraphic::setBounds(r);
        }
    } g;
    g.setBounds({100, 100, 200, 100});
    g.setRotationAngle(30);
    const QPointF turnedCorner = g.grabHandlePoint(8);
    // The pointer is given relative to the corner as it appears after turning. Its movement is
    // added to the size without being turned through 30 degrees, and the half units do not reach
    // the bounds: 200 + 20 by 100 + 10.
    EXPECT_EQ(g.resizeByMovingHandle(8, turnedCorner + QPointF(20.5, 10.5)), 8);
    EXPECT_EQ(g.angleWhenSet, 0.0f);
    EXPECT_EQ(g.rotationAngle(), 30.0f);
    EXPECT_EQ(g.bounds(), QRectF(100, 100, 220, 110));
}

// The calls build on one another, so each expected rectangle starts from the one before. Sideways
// movement has no effect: handle 5 changes nothing but is still returned, and handle 8 at x 900
// moves just the bottom edge. The last call moves the top to 50 while the bottom stays at 300,
// hence height 250.
TEST(ResponsiveResizeTest, VerticalOnly)
{
    EditionGuard guard;
    EditionSettings::shared().responsiveMode = true;
    SKTText t;
    t.setBounds({100, 100, 200, 100});
    EXPECT_EQ(t.resizeByMovingHandle(5, {400, 150}), 5);
    EXPECT_EQ(t.bounds(), QRectF(100, 100, 200, 100));
    t.resizeByMovingHandle(7, {400, 260});
    EXPECT_EQ(t.bounds(), QRectF(100, 100, 200, 160));
    t.resizeByMovingHandle(8, {900, 300});
    EXPECT_EQ(t.bounds(), QRectF(100, 100, 200, 200));
    t.resizeByMovingHandle(1, {0, 50});
    EXPECT_EQ(t.bounds(), QRectF(100, 50, 200, 250));
}

struct PaddingCase
{
    const char *name;
    int alignment;
    // The y the bottom edge is dragged to; with the top at 0 it is also the height asked for.
    double bottom;
    QRectF expected;
    // Paddings in percent of the width; -1 means the resize was refused and the value set
    // beforehand must still be there.
    int left;
    int right;
};

class ResponsiveImageTest : public ::testing::TestWithParam<PaddingCase>
{
};

TEST_P(ResponsiveImageTest, SidePaddingsFitThePicture)
{
    EditionGuard guard;
    EditionSettings::shared().responsiveMode = true;
    const PaddingCase &c = GetParam();
    SKTImage image;
    image.setInputImage(QImage(200, 100, QImage::Format_ARGB32)); // natural ratio 2
    image.setBounds({0, 0, 400, 200});
    image.setResponsiveAlignment(c.alignment);
    // The starting value of -1 cannot result from a fitted picture, so a padding worked out as 0
    // can be told from one left untouched.
    image.setLeftPadding(-1);
    image.setRightPadding(-1);
    image.resizeByMovingHandle(7, {0, c.bottom});
    EXPECT_EQ(image.bounds(), c.expected) << c.name;
    EXPECT_EQ(image.leftPadding(), c.left) << c.name;
    EXPECT_EQ(image.rightPadding(), c.right) << c.name;
    // The unit is checked just where paddings were worked out, since a refused resize leaves them
    // as they were.
    if (c.left >= 0) {
        EXPECT_EQ(image.leftPaddingType(), QStringLiteral("%"));
    }
}

// At height 100 the picture is 200 wide in a frame of 400, so half the width is spare: 25 and 25
// when centred, or 50 on the side away from the alignment. Height 250 would need a width of 500,
// more than the 400 there is, so neither bounds nor paddings change.
INSTANTIATE_TEST_SUITE_P(Cases, ResponsiveImageTest,
                         ::testing::Values(PaddingCase{"centred", 2, 100, {0, 0, 400, 100}, 25, 25},
                                           PaddingCase{"left", 1, 100, {0, 0, 400, 100}, 0, 50},
                                           PaddingCase{"right", 3, 100, {0, 0, 400, 100}, 50, 0},
                                           PaddingCase{"too_tall_refused", 2, 250, {0, 0, 400, 200}, -1, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

class SectionResizeTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the guard exists before the
    // page and outlives it. SetUp runs after both, which is why sections are added with responsive
    // mode already on.
    EditionGuard guard;
    Page page;
    void SetUp() override { EditionSettings::shared().responsiveMode = true; }
};

TEST_F(SectionResizeTest, TopEdgeKeepsTheGapToTheSectionAbove)
{
    // This section ends at 160, the edge the gaps below are measured from. The dragged section
    // keeps its bottom at 400, so moving its top to 195 makes it 205 high.
    page.addSection({0, 0, 1200, 160}, 1);
    auto s = page.addSection({0, 200, 1200, 200}, 2);
    s->resizeByMovingHandle(2, {600, 195}); // gap 35 stays above 30
    EXPECT_EQ(s->bounds(), QRectF(0, 195, 1200, 205));
    s->resizeByMovingHandle(2, {600, 189}); // gap 29: refused at once
    EXPECT_EQ(s->bounds(), QRectF(0, 195, 1200, 205));
    s->resizeByMovingHandle(2, {600, 190}); // gap of exactly 30 is refused too
    EXPECT_EQ(s->bounds(), QRectF(0, 195, 1200, 205));
}

TEST_F(SectionResizeTest, BottomEdgePushesTheSectionsBelow)
{
    auto s = page.addSection({0, 200, 1200, 200}, 1);
    auto below = page.addSection({0, 450, 1200, 200}, 2);
    // Added with the number of the second section, which makes it move along with that section.
    auto member = page.add<SKTText>({10, 500, 100, 40}, 2);
    auto further = page.addSection({0, 700, 1200, 100}, 3);
    // The new bottom at 430 needs a gap of 30, so the next section goes to 460. It moves by 10,
    // not by the 30 of the drag, because part of the old gap of 50 is used up first. The text
    // inside it and the section further down move by the same 10.
    s->resizeByMovingHandle(7, {600, 430});
    EXPECT_EQ(s->bounds(), QRectF(0, 200, 1200, 230));
    EXPECT_EQ(below->bounds().y(), 460);
    EXPECT_EQ(member->bounds().y(), 510);
    EXPECT_EQ(further->bounds().y(), 710);

    // Handle 5 never changes the section but counts as a bottom-edge drag.
    s->resizeByMovingHandle(5, {1200, 445});
    EXPECT_EQ(s->bounds(), QRectF(0, 200, 1200, 230));
    // The pushed section sits 30 below the pointer, 445 + 30, although the dragged section still
    // ends at 430.
    EXPECT_EQ(below->bounds().y(), 475);
}

TEST_F(SectionResizeTest, ShrinkLimits)
{
    // A section 59 high may not shrink at all, while the next one, at 61, may. The limit looks at
    // the height before the drag, not at the height it would end with.
    auto low = page.addSection({0, 0, 1200, 59}, 1);
    low->resizeByMovingHandle(7, {600, 40});
    EXPECT_EQ(low->bounds(), QRectF(0, 0, 1200, 59));

    auto tall = page.addSection({0, 100, 1200, 61}, 2);
    tall->resizeByMovingHandle(7, {600, 110}); // just above the limit: any height in one step
    EXPECT_EQ(tall->bounds(), QRectF(0, 100, 1200, 10));

    auto s = page.addSection({0, 200, 1200, 400}, 3);
    page.add<SKTText>({10, 400, 100, 80}, 3); // ends at 480
    // The bottom edge may not cut into the text that ends at 480: 470 is refused and leaves the
    // section as it was, with no stop at 480, while 490 is accepted.
    s->resizeByMovingHandle(7, {600, 470});
    EXPECT_EQ(s->bounds(), QRectF(0, 200, 1200, 400));
    s->resizeByMovingHandle(7, {600, 490});
    EXPECT_EQ(s->bounds(), QRectF(0, 200, 1200, 290));
    // Nor can the top edge pass the top-most member.
    s->resizeByMovingHandle(2, {600, 410});
    EXPECT_EQ(s->bounds(), QRectF(0, 200, 1200, 290));
    // The text starts at 400, so 390 clears it. The bottom stays at 490, which leaves a height of
    // 100.
    s->resizeByMovingHandle(2, {600, 390});
    EXPECT_EQ(s->bounds(), QRectF(0, 390, 1200, 100));
}

TEST_F(SectionResizeTest, ConstrainedGraphicsStayInTheirSectionAndOffOthers)
{
    // This is needed on top of the responsive mode from SetUp. Both graphics carry the number of
    // the section, which ends at 400.
    EditionSettings::shared().sectionConstrainedEditing = true;
    page.addSection({0, 0, 1200, 400}, 1);
    auto t = page.add<SKTText>({10, 10, 100, 50}, 1);
    page.add<SKTText>({10, 350, 100, 30}, 1);
    t->resizeByMovingHandle(7, {50, 500}); // beyond the section
    EXPECT_EQ(t->bounds(), QRectF(10, 10, 100, 50));
    // The other text covers 350 to 380, so a bottom edge at 360 would overlap it. A refused drag
    // keeps the old rectangle and does not stop at the obstacle.
    t->resizeByMovingHandle(7, {50, 360}); // onto the other text
    EXPECT_EQ(t->bounds(), QRectF(10, 10, 100, 50));
    t->resizeByMovingHandle(7, {50, 300});
    EXPECT_EQ(t->bounds(), QRectF(10, 10, 100, 290));

    // A graphic in no section is not held by section limits.
    auto loose = page.add<SKTText>({500, 500, 100, 50});
    loose->resizeByMovingHandle(7, {550, 600});
    EXPECT_EQ(loose->bounds(), QRectF(500, 500, 100, 100));
}

} // namespace
