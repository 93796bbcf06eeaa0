// What a text box growing downward pushes out of its way: the objects it
// would come to cover, and those they would cover in turn, each by the
// growth; nothing it does not reach; never past the canvas's foot.
#include "insertion/ObjectInserterSupport.h"
#include "model/SKTText.h"

#include <gtest/gtest.h>

namespace {

struct GrowthPushCase
{
    const char *name;
    QList<QRectF> others; // the page's other objects
    QList<int> locked;    // indexes into `others`
    double growth;        // what the box at (100, 100) 200 x 50 asks
    double canvasHeight;
    double expectedGrowth;
    QList<int> expectedPushed; // indexes into `others`
};

void PrintTo(const GrowthPushCase &c, std::ostream *os)
{
    *os << c.name;
}

class GrowthPush : public ::testing::TestWithParam<GrowthPushCase>
{
};

TEST_P(GrowthPush, MovesWhatTheGrowthReachesAndStopsAtTheFoot)
{
    const GrowthPushCase c = GetParam();
    auto box = std::make_shared<SKTText>();
    box->setBounds(QRectF(100, 100, 200, 50));
    SKTGraphicList page{box};
    for (const QRectF &r : c.others) {
        auto g = std::make_shared<SKTText>();
        g->setBounds(r);
        if (c.locked.contains(int(page.size()) - 1))
            g->setMoveLock(1);
        page << g;
    }
    const insertion::GrowthPush push = insertion::pushedByGrowth(page, *box, c.growth, c.canvasHeight);
    EXPECT_DOUBLE_EQ(push.growth, c.expectedGrowth);
    QList<int> pushed;
    for (const SKTGraphicPtr &g : push.pushed)
        pushed << int(page.indexOf(g)) - 1;
    std::sort(pushed.begin(), pushed.end());
    EXPECT_EQ(pushed, c.expectedPushed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthPush,
    ::testing::Values(
        GrowthPushCase{"NothingBelow", {}, {}, 80, 1000, 80, {}},
        GrowthPushCase{"ABoxItWouldCover", {QRectF(100, 170, 200, 40)}, {}, 80, 1000, 80, {0}},
        GrowthPushCase{"ABoxBeyondItsReach", {QRectF(100, 300, 200, 40)}, {}, 80, 1000, 80, {}},
        GrowthPushCase{"ABoxBesideIt", {QRectF(320, 170, 100, 40)}, {}, 80, 1000, 80, {}},
        GrowthPushCase{"ABackdropItAlreadyCovers", {QRectF(0, 0, 800, 600)}, {}, 80, 1000, 80, {}},
        // The pushed box reaches the next, which moves too; the far one stays.
        GrowthPushCase{"AChain",
                       {QRectF(100, 170, 200, 40), QRectF(150, 230, 100, 40), QRectF(150, 500, 100, 40)}, {},
                       80, 1000, 80, {0, 1}},
        // The box below may move 30 before it reaches the foot at 240.
        GrowthPushCase{"TheFootStopsIt", {QRectF(100, 170, 200, 40)}, {}, 80, 240, 30, {0}},
        // Touching is not covering.
        GrowthPushCase{"TouchingTheSideOnly", {QRectF(300, 170, 100, 40)}, {}, 80, 1000, 80, {}},
        // A locked box stays; the growth stops at its top, 20 below.
        GrowthPushCase{"ALockedBoxStopsIt", {QRectF(100, 170, 200, 40)}, {0}, 80, 1000, 20, {}},
        // Behind a box that moves with the growth: the locked one 10 below it
        // stops the growth before it reaches that box.
        GrowthPushCase{"ALockedBoxFurtherDown",
                       {QRectF(100, 170, 200, 40), QRectF(100, 220, 200, 40)}, {1}, 80, 1000, 10, {}}),
    [](const ::testing::TestParamInfo<GrowthPushCase> &info) { return std::string(info.param.name); });

} // namespace
