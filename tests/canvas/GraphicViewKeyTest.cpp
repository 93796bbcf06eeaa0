// Keys on a real canvas: nudging with groups, deleting, handle hiding, zoom.
#include "TestSupport.h"
#include "CanvasFixture.h"

#include "model/SKTText.h"

#include <QComboBox>
#include <QElapsedTimer>

using GraphicViewKeys = CanvasFixture;

namespace {
// Sends keys and clicks to a canvas view and its scroll view, then reads the outcome back from the
// document, the selection, the undo manager and a recording host. Graphics go in first and are
// then selected by a click or by index, because nudging and deleting act on the selection.
// groupedText builds selectable text boxes that share a group number. Later steps of a test build
// on the document and undo stack its earlier steps left.
std::shared_ptr<SKTText> groupedText(SKTDocument &doc, double x, int group)
{
    auto t = std::make_shared<SKTText>();
    t->setBounds(QRectF(x, 100, 50, 30));
    t->setSelectable(true);
    t->setGroupNumber(group);
    doc.addInGraphics(t);
    return t;
}
} // namespace

TEST_F(GraphicViewKeys, GroupNudgeIsOneStepThatUndoesTogether)
{
    auto a = groupedText(document, 100, 3), b = groupedText(document, 200, 3), c = groupedText(document, 300, 3);
    settle();
    // The point lies inside a alone (x 100 to 150, y 100 to 130), so b and c can only move as
    // partners of its group.
    click({110, 110});
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(a->bounds().x(), 101);
    EXPECT_EQ(b->bounds().x(), 201);
    EXPECT_EQ(c->bounds().x(), 301);
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Nudge"));
    // Three boxes moved but one step is counted; with a step per box, the single undo below would
    // leave two of them nudged.
    EXPECT_EQ(document.undoManager()->undoCount(), 1);
    editor.undo();
    EXPECT_EQ(a->bounds().x(), 100);
    EXPECT_EQ(b->bounds().x(), 200);
    EXPECT_EQ(c->bounds().x(), 300);
}

TEST_F(GraphicViewKeys, HandlesStayHiddenUntilHalfASecondAfterTheLastNudge)
{
    addRect(100, 100, 40, 40);
    click({110, 110});
    QElapsedTimer clock;
    clock.start();
    qint64 lastNudge = 0;
    // Nudges 60 ms apart, each well within the half second of the one before.
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(60);
        // Taken before the key: its timer starts inside the click.
        lastNudge = clock.elapsed();
        QTest::keyClick(view, Qt::Key_Down);
    }
    EXPECT_TRUE(view->isHidingHandles());
    // 0.3 s on: the handles must still be hidden then.
    QTest::qWait(300);
    // A half-second timer firing 5 % early ends after 475 ms, so up to 450 ms the handles are
    // surely hidden. On a slow run the check is skipped.
    if (clock.elapsed() - lastNudge < 450) {
        EXPECT_TRUE(view->isHidingHandles()) << "hidden still 0.3 s after the last nudge";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isHidingHandles(); }, testsupport::scaledMs(2000))) << "waited for: !view->isHidingHandles()";
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(clock.elapsed() - lastNudge, 470);
}

TEST_F(GraphicViewKeys, DeleteAndBackspaceRemoveAndUndoReselects)
{
    addRect(100, 100, 40, 40);
    SKTGraphicPtr b = addRect(200, 100, 40, 40);
    SKTGraphicPtr c = addRect(300, 100, 40, 40);
    editor.changeSelectionIndexes({1, 2});
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(document.graphics().size(), 1);
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Delete"));
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(host.layerListings, 1);
    editor.undo();
    // Stops the test here on a wrong count, since at(1) below needs the list to be refilled.
    ASSERT_EQ(document.graphics().size(), 3);
    EXPECT_EQ(selection.indexes(), QList<int>({1, 2}));
    // Compares pointers: undo has to bring back the same object at its old index, not an equal
    // copy.
    EXPECT_EQ(document.graphics().at(1), b);
    editor.changeSelectionIndexes({0});
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(document.graphics().size(), 2);
    // Deleting nothing leaves no empty undo step.
    const int steps = document.undoManager()->undoCount();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(document.undoManager()->undoCount(), steps);
}

TEST_F(GraphicViewKeys, ZoomKeysStepThroughTheTitles)
{
    scroll->setFactor(1.0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Equal);
    EXPECT_FLOAT_EQ(float(scroll->factor()), 1.25f);
    EXPECT_EQ(scroll->factorPopUpButton()->currentText(), QStringLiteral("125%"));
    // The widget grows with the factor: 1000 pixels at 1.25 are a canvas 800 points wide.
    EXPECT_EQ(view->width(), 1000);
    QTest::keyClick(view, Qt::Key_Minus);
    QTest::keyClick(view, Qt::Key_Minus);
    // Two steps down from 1.25 pass 1.0 and end at 0.9.
    EXPECT_FLOAT_EQ(float(scroll->factor()), 0.9f);
    // 0.9f widened to double is not the double 0.9, so the expected value takes the same route
    // through float.
    EXPECT_EQ(host.zooms.last(), double(0.9f));

    scroll->updateScale(QStringLiteral("600%"), 6.0f);
    // Sent by hand rather than with keyClick so that the event can be inspected afterwards. A new
    // event starts out accepted, so false means that it was ignored.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    QApplication::sendEvent(scroll.get(), &plus);
    EXPECT_FALSE(plus.isAccepted()) << "no level above 600 %";
    EXPECT_FLOAT_EQ(float(scroll->factor()), 6.0f);
    scroll->updateScale(QStringLiteral("5%"), 0.05f);
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    QApplication::sendEvent(scroll.get(), &minus);
    EXPECT_FALSE(minus.isAccepted());
}

TEST_F(GraphicViewKeys, ZoomingOneCanvasLeavesTheOtherWindowsFactor)
{
    // Declared before the scroll view that is given its address, so it is destroyed after it.
    RecordingHost otherHost;
    SKTZoomingScrollView other;
    other.setHost(&otherHost);
    scroll->setFactor(2.0);
    EXPECT_TRUE(otherHost.zooms.isEmpty());
    EXPECT_EQ(host.zooms.last(), 2.0);
    EXPECT_FLOAT_EQ(float(other.factor()), 1.0f);
}

TEST_F(GraphicViewKeys, ClickBesideTheCanvasEndsEditingAndDeselects)
{
    auto text = std::make_shared<SKTText>();
    text->initWithProperties({{QStringLiteral("textString"), QStringLiteral("hello")},
                              {QStringLiteral("bounds"), QStringLiteral("{{100, 100}, {200, 60}}")}});
    text->setSelectable(true);
    document.addInGraphics(text);
    settle();
    view->setCanvasSize(QSizeF(400, 300));
    editor.changeSelectionIndexes({0});
    doubleClick({150, 120});
    // Without an open editor the null check after the click would prove nothing.
    ASSERT_NE(view->editingGraphic(), nullptr);
    // The grey area right of the 400-point canvas.
    QWidget *viewport = scroll->viewport();
    // Starts 20 pixels right of the view's edge and is converted to viewport coordinates, because
    // the viewport, not the view, gets the click.
    const QPoint beside = view->mapTo(viewport, QPoint(view->width() + 20, 10));
    ASSERT_LT(beside.x(), viewport->width());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, beside);
    EXPECT_EQ(view->editingGraphic(), nullptr);
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(host.deselects, 1);
}
