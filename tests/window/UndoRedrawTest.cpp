// Undo and redo redraw what they change: the canvas as it stands on screen
// (the window's backing store, painted only where it was marked dirty)
// equals a fresh drawing of the model after every step.
#include "WindowTestSupport.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "inspector/InspectorControls.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using UndoRedraw = windowtest::EditionWindowTest;

// How many pixels of the canvas's visible part differ between what the
// window shows and a fresh drawing of the model.
int staleFromFresh(SKTWindowController *w)
{
    QCoreApplication::processEvents();
    SKTGraphicView *view = w->graphicView();
    const QRect visible = view->visibleRegion().boundingRect();
    const QPoint inWindow = view->mapTo(w, visible.topLeft());
    const QImage shown = w->screen()
                             ->grabWindow(w->winId(), inWindow.x(), inWindow.y(), visible.width(), visible.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = view->grab(visible).toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size())
        return visible.width() * visible.height();
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differ += shown.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
    return differ;
}

} // namespace

TEST_F(UndoRedraw, FontSizeUndoneAndRedoneTenTimesIsDrawnAsTheModelHoldsIt)
{
    useEdition(QStringLiteral("Brask"));
    SKTWindowController *w = makeWindow();
    w->resize(1200, 900);
    TextBoxRequest r;
    r.text = QStringLiteral("Title of the page");
    r.frame = QRectF(120, 120, 700, 160);
    r.font = FontSpec{QStringLiteral("Lato"), 15};
    const SKTGraphicPtr box = w->inserter()->addTextBox(r);
    ASSERT_TRUE(box);
    SKTGraphicView *view = w->graphicView();
    w->scrollView()->ensureVisible(0, 0);
    QCoreApplication::processEvents();

    // Selected with a click, its size typed into the Format tab's field.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->widgetRectFromCanvas(box->bounds()).center());
    QTest::mouseClick(w->sidebarSwitchSegmentedControl()->segment(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    QLineEdit *size = w->inspectorControls()->textField(QStringLiteral("fontSizeTextbox"));
    ASSERT_TRUE(size && size->isVisibleTo(w));
    size->setFocus(Qt::MouseFocusReason);
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("36"));
    QTest::keyClick(size, Qt::Key_Return);
    ASSERT_EQ(box->fontSize(), 36);
    // A click on the empty canvas, then the keys.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->widgetRectFromCanvas(QRectF(900, 600, 1, 1)).center());
    EXPECT_EQ(staleFromFresh(w), 0) << "before undoing";

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(box->fontSize(), 15);
        EXPECT_EQ(staleFromFresh(w), 0) << "after undo";
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(box->fontSize(), 36);
        EXPECT_EQ(staleFromFresh(w), 0) << "after redo";
    }
}
