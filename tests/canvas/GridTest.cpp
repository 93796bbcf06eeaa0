// The canvas grid: snapping, aligning, stored switches and the temporary display.
#include "TestSupport.h"
#include "canvas/SKTGrid.h"
#include "platform/UserDefaults.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class Grid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults &d = UserDefaults::standard();
        d.setObject(QVariant(), QStringLiteral("gridSpacing"));
        d.setBool(false, QStringLiteral("drawGridFlag"));
        d.setBool(true, QStringLiteral("snapGridFlag"));
    }
};
} // namespace

TEST_F(Grid, SnapsToTheNearestLineWithHalvesGoingUp)
{
    SKTGrid grid;
    ASSERT_EQ(grid.spacing(), 9);
    const struct { QPointF in, out; } cases[] = {
        {{13.5, 4.4}, {18, 0}},
        {{13.4, 4.5}, {9, 9}},
        {{-4.5, -4.6}, {0, -9}},
        {{0, 27}, {0, 27}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(grid.constrainedPoint(c.in), c.out) << c.in.x() << "," << c.in.y();
    grid.setConstraining(false);
    EXPECT_EQ(grid.constrainedPoint({13.5, 4.4}), QPointF(13.5, 4.4));
    grid.setAlwaysShown(true);
    EXPECT_EQ(grid.constrainedPoint({13.5, 4.4}), QPointF(13.5, 4.4)) << "showing is not snapping";
    EXPECT_EQ(grid.alignedRect(QRectF(13.5, 4.4, 20, 20)), QRectF(18, 0, 18, 27)) << "aligning ignores snapping";
    EXPECT_EQ(grid.alignedRect(QRectF(1, 1, 3, 3)), QRectF(0, 0, 0, 0));
}

TEST_F(Grid, StoredValuesAndTheirFallbacks)
{
    for (double stored : {0.0, -4.0}) {
        UserDefaults::standard().setDouble(stored, QStringLiteral("gridSpacing"));
        SKTGrid grid;
        EXPECT_EQ(grid.spacing(), 9) << stored;
    }
    UserDefaults::standard().setDouble(12.5, QStringLiteral("gridSpacing"));
    UserDefaults::standard().setBool(true, QStringLiteral("drawGridFlag"));
    {
        SKTGrid grid;
        EXPECT_EQ(grid.spacing(), 12.5);
        EXPECT_TRUE(grid.isAlwaysShown());
        EXPECT_TRUE(grid.isConstraining());
        grid.setConstraining(false);
        grid.setSpacing(0);
    }
    EXPECT_FALSE(UserDefaults::standard().boolForKey(QStringLiteral("snapGridFlag")));
    SKTGrid later;
    EXPECT_EQ(later.spacing(), 9);
}

TEST_F(Grid, ZeroSpacingMakesTheGridUnusable)
{
    SKTGrid grid;
    grid.setAlwaysShown(true);
    grid.setSpacing(0);
    EXPECT_FALSE(grid.isUsable());
    EXPECT_FALSE(grid.canAlign());
    EXPECT_FALSE(grid.isShowing());
    EXPECT_EQ(grid.constrainedPoint({13.5, 4.4}), QPointF(13.5, 4.4));
}

TEST_F(Grid, SpacingChangesShowTheHiddenGridForASecondAfterTheLast)
{
    SKTGrid grid;
    EXPECT_FALSE(grid.isShowing());
    QElapsedTimer clock;
    clock.start();
    // The changes come 0.3 s apart: each within the second the one before
    // showed the grid for, so the time runs from the last.
    grid.setSpacing(10);
    QTest::qWait(300);
    grid.setSpacing(11);
    QTest::qWait(300);
    // Read before the change starts its timer: a coarse timer may fire up to
    // 5 % early, so 950 ms is the least it can wait after this reading.
    const qint64 last = clock.elapsed();
    grid.setSpacing(12);
    // 0.7 s on: past the first change's second, within the last one's.
    QTest::qWait(700);
    // On a busy machine the wait may have outlasted the second.
    if (clock.elapsed() - last < 950) {
        EXPECT_TRUE(grid.isShowing()) << "still shown 1.3 s after the first change";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid.isShowing(); }, testsupport::scaledMs(3000))) << "waited for: !grid.isShowing()";
    EXPECT_GE(clock.elapsed() - last, 950);

    grid.setAlwaysShown(true);
    grid.setSpacing(14);
    EXPECT_FALSE(grid.isShowingTemporarily()) << "no timer while always shown";
}
