// Tab and Shift+Tab take the keys from the canvas to the window's next
// control without scrolling the page: the part of it in view stays there.
#include "WindowTestSupport.h"
#include "../common/EditionCases.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"

#include <QApplication>
#include <QScrollBar>

namespace {

class TabKeepsTheView : public windowtest::EditionWindowTest, public ::testing::WithParamInterface<std::string>
{
};

} // namespace

TEST_P(TabKeepsTheView, TabOutOfTheCanvasLeavesThePageWhereItWas)
{
    useEdition(QString::fromStdString(GetParam()));
    SKTWindowController *w = makeWindow();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    SKTZoomingScrollView *scroll = w->scrollView();
    SKTGraphicView *canvas = w->graphicView();
    // Zoomed in, the page is larger than the view both ways.
    scroll->setFactor(4.0);
    QCoreApplication::processEvents();
    QScrollBar *across = scroll->horizontalScrollBar();
    QScrollBar *down = scroll->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    ASSERT_GT(down->maximum(), 0);
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        SCOPED_TRACE(modifiers ? "Shift+Tab" : "Tab");
        across->setValue(0);
        down->setValue(0);
        canvas->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([canvas] { return QApplication::focusWidget() == canvas; }, 5000));
        QTest::keyClick(canvas, Qt::Key_Tab, modifiers);
        EXPECT_NE(QApplication::focusWidget(), canvas) << "the keys stayed with the canvas";
        EXPECT_EQ(across->value(), 0);
        EXPECT_EQ(down->value(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, TabKeepsTheView, ::testing::Values("HTML Zib Pro", "Ossel RED Email Designer"),
                         testsupport::EditionCaseName());
