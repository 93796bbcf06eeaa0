// The page window: the canvas reached from a window with its menus and keys.
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTRulerView.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"
#include "window/SKTPageWindow.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shows a page window, works it with mouse events and menu actions, and reads the outcome from the
// document, the selection and the scroll view. The fixture sets the shared edition settings before
// it builds the window, since the window is meant to start with them, and puts them back after the
// window is gone. At a zoom factor of 1 the tests click at the same numbers they use for the
// bounds of the text boxes.
class PageWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This is a full copy, while e below is a reference, so the edits reach the shared
        // settings and leave the copy as it was.
        saved = EditionSettings::shared();
        EditionSettings &e = EditionSettings::shared();
        e.responsiveMode = false;
        e.templateViewerMode = false;
        e.currentZoomFactor = 1.0f;
        e.defaultCanvasWidth = 800;
        e.defaultCanvasHeight = 600;
        // Adds "5%" to "90%" in steps of five; the loop below goes on from "100%". In the pattern
        // only %1 is replaced, and the last percent sign stays in the title.
        for (int p = 5; p <= 90; p += 5)
            e.zoomFactorTitles << QStringLiteral("%1%").arg(p);
        for (int p : {100, 125, 150, 200, 300, 400, 500, 600})
            e.zoomFactorTitles << QStringLiteral("%1%").arg(p);
        window = std::make_unique<SKTPageWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        view = window->graphicView();
    }
    void TearDown() override
    {
        // The window goes first, so that it is torn down under the settings it ran with.
        window.reset();
        EditionSettings::shared() = saved;
    }
    std::shared_ptr<SKTText> addText(const QRectF &bounds, const QString &text)
    {
        auto t = std::make_shared<SKTText>();
        t->initWithProperties({{QStringLiteral("textString"), text}});
        t->setBounds(bounds);
        t->setSelectable(true);
        window->document()->addInGraphics(t);
        // Closing the group and then emptying the undo stack keeps the set-up out of it; a later
        // Undo then takes back the test's own step and not the adding of a box.
        window->document()->undoManager()->closeEventGroup();
        window->document()->undoManager()->removeAllActions();
        return t;
    }

    EditionSettings saved;
    std::unique_ptr<SKTPageWindow> window;
    SKTGraphicView *view = nullptr;
};

} // namespace

TEST_F(PageWindow, MenusGroupAndUndoTheCanvas)
{
    auto a = addText(QRectF(60, 60, 200, 60), QStringLiteral("First box"));
    auto b = addText(QRectF(320, 200, 180, 60), QStringLiteral("Second box"));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 80));
    // Shift adds the second box to the selection; a plain click would replace the first.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(350, 220));
    EXPECT_EQ(window->selection()->count(), 2);
    QAction *group = window->action(QStringLiteral("Group"));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isEnabled());
    group->trigger();
    EXPECT_EQ(a->groupNumber(), 1);
    EXPECT_EQ(b->groupNumber(), 1);

    // Dragging one member moves the group; Undo puts both back and selects them.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_TRUE(window->selection()->isEmpty());
    // The selection is empty here, so the press lands on an unselected member, and the other box
    // can only follow through the group.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseMove(view, QPoint(140, 120));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(140, 120));
    // The drag from (100, 80) to (140, 120) is 40 each way, so the box that was not pressed goes
    // from (320, 200) to (360, 240).
    EXPECT_EQ(b->bounds().topLeft(), QPointF(360, 240));
    window->validateActions();
    QAction *undo = window->action(QStringLiteral("Undo"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), window->document()->undoManager()->undoMenuItemTitle());
    EXPECT_TRUE(undo->text().contains(QStringLiteral("Move")));
    // Clears the selection again, so that the count of 2 after the undo shows that the undo itself
    // selected both boxes.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(700, 500));
    undo->trigger();
    EXPECT_EQ(b->bounds().topLeft(), QPointF(320, 200));
    EXPECT_EQ(a->bounds().topLeft(), QPointF(60, 60));
    EXPECT_EQ(window->selection()->count(), 2);

    // The ruler item hides and shows the rulers.
    QAction *ruler = window->action(QStringLiteral("Show Ruler"));
    ASSERT_NE(ruler, nullptr);
    EXPECT_TRUE(window->scrollView()->rulersVisible());
    ruler->trigger();
    EXPECT_FALSE(window->scrollView()->rulersVisible());
    ruler->trigger();
    EXPECT_TRUE(window->scrollView()->rulersVisible());

    // Screenshots are written only when the variable names a folder; this part checks nothing.
    const QString shots = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!shots.isEmpty()) {
        window->grid()->setAlwaysShown(true);
        window->editor()->changeSelectionIndexes({1});
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(360, 240));
        QTest::mouseMove(view, QPoint(380, 250));
        // The button is still down, so the picture shows the drag under way.
        window->grab().save(shots + QStringLiteral("/page-window.png"));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(380, 250));
        window->scrollView()->setFactor(1.5);
        window->grab().save(shots + QStringLiteral("/page-window-selected.png"));
    }
}

TEST_F(PageWindow, OpeningAMissingPageKeepsTheEmptyPage)
{
    QString error;
    EXPECT_FALSE(window->openPage(QStringLiteral("/nonexistent/page.varudid"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(window->document()->graphics().isEmpty());
}
