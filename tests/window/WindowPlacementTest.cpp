// Where a window goes on its screen: the arithmetic of fitting and centring.
// The real screens and window manager are tried in tests/window/XvfbWindowsTest.
#include "widgets/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, FittedWindowsLieWhollyOnTheScreenWithTheirFrame)
{
    const QRect screen(0, 0, 1280, 800);
    const QMargins frame(4, 32, 4, 4);
    struct Case
    {
        const char *what;
        QRect wanted;
        QRect expected;
    };
    const Case cases[] = {
        {"fits already", QRect(100, 100, 600, 400), QRect(100, 100, 600, 400)},
        {"runs below", QRect(100, 600, 600, 400), QRect(100, 396, 600, 400)},
        {"taller than the screen", QRect(100, 100, 1000, 1200), QRect(100, 32, 1000, 764)},
        {"wider and off to the left", QRect(-300, 50, 1600, 300), QRect(4, 50, 1272, 300)},
        {"at the very top: the title bar stays on screen", QRect(200, 0, 400, 300), QRect(200, 32, 400, 300)},
    };
    for (const Case &c : cases) {
        const QRect r = WindowPlacement::fitted(c.wanted, screen, frame);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_TRUE(screen.contains(r.marginsAdded(frame))) << c.what;
    }
    // A second screen to the right keeps its own coordinates.
    const QRect right(1280, 0, 1920, 1200);
    EXPECT_EQ(WindowPlacement::fitted(QRect(1300, 900, 800, 600), right, frame), QRect(1300, 596, 800, 600));
}

TEST(WindowPlacement, CentredOnTheParentButNeverOffTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QMargins frame(4, 32, 4, 4);
    EXPECT_EQ(WindowPlacement::centred(QSize(400, 200), QRect(200, 100, 800, 600), screen, frame).center(),
              QRect(200, 100, 800, 600).center());
    // A parent pushed to the corner: the sheet is moved back in.
    const QRect atCorner = WindowPlacement::centred(QSize(600, 400), QRect(1000, 600, 400, 300), screen, frame);
    EXPECT_TRUE(screen.contains(atCorner.marginsAdded(frame)));
    EXPECT_EQ(atCorner.size(), QSize(600, 400));
}

} // namespace
