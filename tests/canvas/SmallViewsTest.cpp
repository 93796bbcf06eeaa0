// The small view and window helpers.
#include "widgets/CustomSplitView.h"
#include "canvas/CustomWindow.h"
#include "widgets/FlippedNSView.h"
#include "edition/DataCentre.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

// Puts small widgets and window helpers through one event, call or render each, then reads the
// outcome back from getters or drawn pixels; every test builds its own widget, so their order does
// not matter.
TEST(SmallViews, FlippedViewRemembersTheContextMenuPoint)
{
    FlippedNSView view;
    view.resize(200, 100);
    EXPECT_TRUE(view.isFlipped());
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 12), view.mapToGlobal(QPoint(30, 12)));
    QCoreApplication::sendEvent(&view, &event);
    EXPECT_EQ(view.lastTouchPoint(), QPointF(30, 12));
}

TEST(SmallViews, CustomWindowIsBorderlessAndStaysBelowTheTop)
{
    CustomWindow w;
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // Qt keeps window opacity in steps of 1/255, so 0.99 comes back as about 0.988 and needs a
    // tolerance.
    EXPECT_NEAR(w.windowOpacity(), 0.99, 0.005);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0xF5, 0xF5, 0xF5));
    w.setGeometry(100, 100, 300, 200);
    // The press point is the drag's anchor. Moving from y 20 to -200 shifts the window by -220,
    // from 100 to -120, which is held at 30. Moving to (-500, 2000) shifts it by (-550, 1980),
    // giving (-450, 2080).
    w.setInitialLocation(QPointF(50, 20));
    const QRect available(0, 30, 1920, 1000);
    // Upward past the top of the available area: stops there.
    EXPECT_EQ(w.draggedOrigin(QPointF(50, -200), available), QPoint(100, 30));
    // Sideways and downward are not limited.
    EXPECT_EQ(w.draggedOrigin(QPointF(-500, 2000), available), QPoint(-450, 2080));
}

TEST(SmallViews, ShowOrHideToggles)
{
    QWidget w;
    EXPECT_FALSE(isWindowShown(&w));
    showOrHideWindow(&w);
    EXPECT_TRUE(isWindowShown(&w));
    showOrHideWindow(&w);
    EXPECT_FALSE(isWindowShown(&w));
}

TEST(SmallViews, EnableTextView)
{
    QTextEdit edit;
    DataCentre::enableTextView(false, &edit);
    EXPECT_TRUE(edit.isReadOnly());
    DataCentre::enableTextView(true, &edit);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.textInteractionFlags(), Qt::TextEditorInteraction);
}

TEST(SmallViews, SplitViewFramesWhatItRedraws)
{
    CustomSplitView split;
    split.resize(120, 80);
    QImage img(120, 80, QImage::Format_ARGB32);
    img.fill(Qt::white);
    split.render(&img);
    // These two pixels lie on the left edge and in the bottom row of the 120 x 80 view.
    EXPECT_EQ(QColor(img.pixel(0, 40)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(60, 79)), QColor(Qt::black));
}
