// Handle points, handle hit squares and content hit tests.
#include "GeometryTestSupport.h"

#include <QTransform>

using geotest::EditionGuard;

namespace {

struct HitCase
{
    const char *name;
    float zoom;
    bool responsive;
    QPointF point;
    int expected;
};

class HandleHitTest : public ::testing::TestWithParam<HitCase>
{
};

TEST_P(HandleHitTest, SquareOfTenOverZoom)
{
    EditionGuard guard;
    const HitCase &c = GetParam();
    EditionSettings::shared().responsiveMode = c.responsive;
    SKTGraphic g;
    g.setBounds({0, 0, 100, 100});
    EXPECT_EQ(g.handleUnderPoint(c.point, c.zoom), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandleHitTest,
    ::testing::Values(HitCase{"z1_top_middle", 1, false, {50, 2}, 2},
                      HitCase{"z1_lower_right", 1, false, {96, 96}, 8},
                      HitCase{"z1_right_edge_excluded", 1, false, {5, 5}, 0},
                      HitCase{"z1_left_top_edges_included", 1, false, {-5, -5}, 1},
                      HitCase{"z1_middle_left", 1, false, {0, 50}, 4},
                      HitCase{"z1_middle_left_responsive", 1, true, {0, 50}, 4},
                      HitCase{"z1_inside", 1, false, {50, 50}, 0},
                      HitCase{"z4_inside_small_square", 4, false, {1.2, -1.2}, 1},
                      HitCase{"z4_edge_excluded", 4, false, {1.25, 0}, 0},
                      HitCase{"z4_outside", 4, false, {2, 0}, 0},
                      HitCase{"z05_wide", 0.5, false, {9.9, 9.9}, 1},
                      HitCase{"z05_edge_excluded", 0.5, false, {10, 0}, 0},
                      HitCase{"z05_lower_middle", 0.5, false, {41, 109}, 7}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HandleSizeTest, DrawnAndHitSizesFollowTheZoom)
{
    EditionGuard guard;
    const struct
    {
        float zoom, drawn, hit;
    } cases[] = {{1, 10, 10}, {4, 5, 2.5}, {0.5, 20, 20}, {2, 5, 5}};
    for (const auto &c : cases) {
        EXPECT_FLOAT_EQ(SKTGraphic::handleSize(c.zoom), c.drawn) << c.zoom;
        EXPECT_FLOAT_EQ(SKTGraphic::handleHitSize(c.zoom), c.hit) << c.zoom;
    }
}

TEST(HandlePointTest, UnrotatedTableAndRotatedCorners)
{
    EditionGuard guard;
    SKTGraphic g;
    g.setBounds({10, 20, 200, 100});
    const QPointF expected[9] = {{}, {10, 20}, {110, 20}, {210, 20}, {10, 70}, {210, 70}, {10, 120}, {110, 120}, {210, 120}};
    for (int h = 1; h <= 8; ++h)
        EXPECT_EQ(g.grabHandlePoint_noRotation(h), expected[h]) << h;
    // Unrotated, the corner handles are the corners; every other number is the lower right.
    EXPECT_EQ(g.grabHandlePoint(1), QPointF(10, 20));
    EXPECT_EQ(g.grabHandlePoint(3), QPointF(210, 20));
    EXPECT_EQ(g.grabHandlePoint(6), QPointF(10, 120));
    EXPECT_EQ(g.grabHandlePoint(2), QPointF(210, 120));

    g.setRotationAngle(90);
    // A quarter turn about (110, 70): the upper left goes to (160, -30).
    const QPointF ul = g.grabHandlePoint(1);
    EXPECT_NEAR(ul.x(), 160, 1e-6);
    EXPECT_NEAR(ul.y(), -30, 1e-6);
    const QPointF ur = g.grabHandlePoint(3);
    EXPECT_NEAR(ur.x(), 160, 1e-6);
    EXPECT_NEAR(ur.y(), 170, 1e-6);
}

TEST(HandlePointTest, RotatedGraphicFindsOnlyItsCorners)
{
    EditionGuard guard;
    SKTImage g; // a rotated image draws no handles, yet its corners answer
    g.setBounds({0, 0, 200, 100});
    g.setRotationAngle(90);
    const QTransform t = QTransform().translate(100, 50).rotate(90).translate(-100, -50);
    EXPECT_EQ(g.handleUnderPoint(t.map(QPointF(200, 0)), 1), 3);
    EXPECT_EQ(g.handleUnderPoint(t.map(QPointF(0, 0)) + QPointF(2, 2), 1), 1);
    EXPECT_EQ(g.handleUnderPoint(t.map(QPointF(0, 100)), 1), 6);
    EXPECT_EQ(g.handleUnderPoint(t.map(QPointF(200, 100)), 1), 8);
    for (int middle : {2, 4, 5, 7})
        EXPECT_EQ(g.handleUnderPoint(t.map(g.grabHandlePoint_noRotation(middle)), 1), 0) << middle;
    // The unrotated corner is no handle any more.
    EXPECT_EQ(g.handleUnderPoint(QPointF(200, 0), 1), 0);
}

TEST(SectionHandleTest, BandsAndStrips)
{
    EditionGuard guard;
    geotest::PlainSection s;
    s.setGridType(QStringLiteral("section"));
    s.setBounds({100, 400, 1000, 300});
    const struct
    {
        QPointF point;
        int expected;
    } cases[] = {
        {{0, 380}, 2},      // 20 above the top edge, from x = 0 of the canvas
        {{999, 380}, 2},    // up to the section's width
        {{1000, 380}, 0},   // the strip ends there
        {{200, 397}, 1},    // 3 above, 100 right of the upper-left corner
        {{549.5, 397}, 1},  // the band reaches 450 right of the corner
        {{50, 403}, 1},     // and 50 left of it
        {{500, 710}, 7},    // the bottom strip
        {{600, 550}, 0},    // the middle of the section is no handle
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.handleUnderPoint(c.point, 1), c.expected) << c.point.x() << "," << c.point.y();
}

class CountingObserver : public SKTGraphicObserver
{
public:
    int changes = 0;
    void graphicDidChange(SKTGraphic &, const QString &, const QVariant &) override { ++changes; }
};

TEST(ContentHitTest, EdgesRotationAndNoSideEffects)
{
    EditionGuard guard;
    SKTText t;
    t.setBounds({10, 10, 100, 50});
    t.setBackgroundHexColorString(QString());
    CountingObserver observer;
    t.addObserver(&observer);
    EXPECT_TRUE(t.isContentsUnderPoint({10, 10}));
    EXPECT_TRUE(t.isContentsUnderPoint({109.9, 59.9}));
    EXPECT_FALSE(t.isContentsUnderPoint({110, 30}));
    EXPECT_FALSE(t.isContentsUnderPoint({50, 60}));
    // Hit testing changes nothing on the graphic.
    EXPECT_EQ(observer.changes, 0);
    EXPECT_TRUE(t.backgroundHexColorString().isEmpty());
    t.removeObserver(&observer);

    // Rotated: the turned drawing-bounds rectangle, a little larger than the graphic.
    SKTGraphic g;
    g.setBounds({100, 100, 200, 50});
    g.setRotationAngle(90);
    g.drawingBounds(1);
    EXPECT_TRUE(g.isContentsUnderPoint({200, 30}));
    EXPECT_FALSE(g.isContentsUnderPoint({110, 125}));
    // Negative angles count as unrotated.
    g.setRotationAngle(-30);
    g.drawingBounds(1);
    EXPECT_TRUE(g.isContentsUnderPoint({110, 125}));
}

} // namespace
