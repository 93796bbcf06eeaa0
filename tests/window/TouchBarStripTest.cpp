// The text strip under the canvas: shown while text is selected, its
// alignment segments and font-size slider change the selected text, and one
// undo takes each change back.
#include "WindowTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTSelection.h"
#include "model/SKTDocument.h"
#include "model/SKTRectangle.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"
#include "widgets/SegmentedControl.h"
#include "window/TouchBarStrip.h"

#include <QAbstractButton>
#include <QAction>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// Works the text strip of a shown window with mouse events and reads the result back from the
// model. The fixture puts one text and one shape on an 800 by 600 page and empties the undo
// history, so every undo in the test can only take back a change made through the strip. Clicks on
// the canvas choose what is selected, which shows or hides the strip; the segments and the slider
// then act on the selected text.
class TouchBarStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Applied before the window is made, so that the window is built under these settings.
        edition.apply();
        window = windowtest::shownWindow();
        view = window->graphicView();
        strip = window->findChild<TouchBarStrip *>(QStringLiteral("touchBar"));
        text = std::make_shared<SKTText>();
        text->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Strip text")}});
        text->setBounds(QRectF(60, 60, 200, 60));
        text->setSelectable(true);
        text->setFontSize(20);
        window->document()->addInGraphics(text);
        shape = std::make_shared<SKTRectangle>();
        shape->setBounds(QRectF(400, 300, 100, 80));
        shape->setSelectable(true);
        window->document()->addInGraphics(shape);
        // The insertions are closed off as a group and then forgotten; otherwise an undo could
        // remove the text itself.
        window->document()->undoManager()->closeEventGroup();
        window->document()->undoManager()->removeAllActions();
    }
    void TearDown() override
    {
        // The window goes first, while the settings it was built under still stand. `view` and
        // `strip` belong to it and dangle from here on.
        window.reset();
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
        edition.restore();
    }
    void undo()
    {
        // Brings the item's enabled state up to date before it is read. A failed ASSERT leaves
        // only this helper, not the calling test.
        window->validateActions();
        QAction *undo = window->action(QStringLiteral("Undo"));
        ASSERT_NE(undo, nullptr);
        ASSERT_TRUE(undo->isEnabled());
        undo->trigger();
    }
    // Drags the slider's handle by `dx` pixels with the mouse.
    void dragSlider(QSlider *slider, int dx)
    {
        // QSlider's own way to fill this option is protected, so the range and position are copied
        // by hand; the style needs them to place the handle.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QPoint from = handle.center();
        QTest::mousePress(slider, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(slider, from + QPoint(dx * step / 4, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }

    windowtest::PlainEdition edition;
    std::unique_ptr<SKTWindowController> window;
    SKTGraphicView *view = nullptr;
    TouchBarStrip *strip = nullptr;
    std::shared_ptr<SKTText> text;
    std::shared_ptr<SKTRectangle> shape;
};

} // namespace

TEST_F(TouchBarStripTest, ShowsWhileTextIsSelectedAndItsChangesUndoOneByOne)
{
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isVisible());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(450, 340));
    ASSERT_EQ(window->selection()->count(), 1);
    EXPECT_FALSE(strip->isVisible()) << "a shape alone has no text";
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 80));
    ASSERT_EQ(window->selection()->count(), 1);
    ASSERT_TRUE(strip->isVisible());
    if (qEnvironmentVariableIsSet("ZIB_SHOTS"))
        window->grab().save(qEnvironmentVariable("ZIB_SHOTS") + QStringLiteral("/touch-bar-strip.png"));

    SegmentedControl *alignment = strip->fontAlignment();
    ASSERT_EQ(alignment->segmentCount(), 4);
    EXPECT_EQ(alignment->objectName(), QStringLiteral("touchBarFontAlignment"));
    const int before = text->fontAlignment();
    // The segment's index is the alignment value itself. Undoing inside the loop starts each
    // segment from `before`.
    for (int segment : {2, 1, 3}) {
        QTest::mouseClick(alignment->segment(segment), Qt::LeftButton);
        EXPECT_EQ(text->fontAlignment(), segment);
        undo();
        EXPECT_EQ(text->fontAlignment(), before) << segment;
    }

    QSlider *slider = strip->fontSizeSlider();
    EXPECT_EQ(slider->minimum(), -40);
    EXPECT_EQ(slider->maximum(), 40);
    EXPECT_EQ(slider->value(), 0);
    // The change is a step, not a distance: a quarter of the width to the right gives 20 to 22,
    // and half the width to the left gives 22 to 20.
    dragSlider(slider, slider->width() / 4);
    EXPECT_GT(slider->value(), 0);
    EXPECT_EQ(text->fontSize(), 22);
    // The next drag comes in a later turn of the event loop, as a user's does.
    QCoreApplication::processEvents();
    dragSlider(slider, -slider->width() / 2);
    EXPECT_LT(slider->value(), 0);
    EXPECT_EQ(text->fontSize(), 20);
    // One undo per drag, although each drag sent four mouse moves.
    undo();
    EXPECT_EQ(text->fontSize(), 22);
    undo();
    EXPECT_EQ(text->fontSize(), 20);
    EXPECT_EQ(shape->fontSize(), SKTRectangle().fontSize()) << "the shape was never selected with the text";

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(700, 550));
    EXPECT_TRUE(window->selection()->isEmpty());
    EXPECT_FALSE(strip->isVisible());
}
