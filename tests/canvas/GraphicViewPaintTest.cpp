// What the canvas paints, probed pixel by pixel, and how little it repaints.
#include "TestSupport.h"
#include "CanvasFixture.h"

#include "model/SKTText.h"

#include <QPaintEvent>

using GraphicViewPaint = CanvasFixture;

namespace {
// Renders the canvas into an image and compares single pixels at spots where just one layer can
// decide the colour: page, graphic, handle or grid line. Page colours are chosen to stand out from
// what is probed. Repaint tests work differently: PaintRecorder is installed as an event filter on
// the view and adds up the regions of its paint events, which are then compared with the widget
// rectangles of the graphics. Pending paints have to be flushed before recording starts, or they
// would count as well.
QImage shot(SKTGraphicView *view)
{
    // grab() paints at once, so no paint event has to be awaited before probing.
    return view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Collects the regions of the paint events a widget gets.
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    int events = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // region() is the part being repainted, not the whole widget. Adding it up keeps the
            // result right when a change arrives in several events.
            painted += static_cast<QPaintEvent *>(event)->region();
            ++events;
        }
        // Returning true would swallow the event, and the view would not paint.
        return false;
    }
};
} // namespace

TEST_F(GraphicViewPaint, ClearPageShowsThePatternClearOrWhite)
{
    EditionSettings::shared().allowTransparentPageColor = true;
    EditionSettings::shared().selectEdition(QStringLiteral("Brask"));
    view->setPageColorHexString(QStringLiteral("CLEAR0"));
    QImage img = shot(view);
    // Probes the middles of 10-point squares, away from their edges. Neighbours across differ,
    // while squares two apart or diagonal to each other match.
    const QRgb light = img.pixel(5, 5);
    EXPECT_NE(light, img.pixel(15, 5));
    EXPECT_EQ(light, img.pixel(25, 5)) << "the pattern repeats every 20 points";
    EXPECT_EQ(light, img.pixel(15, 15));
    EXPECT_EQ(img.pixel(15, 5), img.pixel(5, 15));
    EXPECT_EQ(qRed(img.pixel(15, 5)), 255);

    view->setClearBackground(true);
    // grab() lays the window background under a widget; render without it.
    img = QImage(view->size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared first; alpha 0 afterwards then means
    // that the view painted nothing there.
    img.fill(Qt::transparent);
    view->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(img.pixel(15, 5)), 0);

    view->setClearBackground(false);
    // The page is still marked clear, but with transparency not allowed it has to come out white.
    EditionSettings::shared().allowTransparentPageColor = false;
    img = shot(view);
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(15, 5), qRgb(255, 255, 255));
}

TEST_F(GraphicViewPaint, OvalStockPaintsOnlyTheOval)
{
    EditionSettings::shared().selectEdition(QStringLiteral("Brask"));
    view->setCanvasSize(QSizeF(400, 200));
    view->setPageColor(Qt::red);
    view->setPageColorHexString(QStringLiteral("FF0000"));
    QPainterPath oval;
    oval.addEllipse(QRectF(0, 0, 400, 200));
    view->setOvalPath(oval);
    view->setOvalPathFlag(true);
    const QImage img = shot(view);
    EXPECT_EQ(img.pixel(200, 100), qRgb(255, 0, 0));
    // Both corner points lie outside the ellipse inscribed in the 400 x 200 canvas. The mask drops
    // alpha, so red of any opacity would fail.
    EXPECT_NE(img.pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(img.pixel(396, 196) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(GraphicViewPaint, IndexZeroIsOnTopAndHandlesShowOnlyWhenTheyShould)
{
    view->setPageColor(Qt::green);
    view->setPageColorHexString(QStringLiteral("00FF00"));
    addRect(100, 100, 100, 100, Qt::red);   // index 0 (front)
    addRect(150, 150, 100, 100, Qt::blue);  // index 1 (back)
    QImage img = shot(view);
    // (175, 175) lies in both rectangles and shows the front one; (225, 225) lies in the back one
    // alone.
    EXPECT_EQ(img.pixel(175, 175), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(225, 225), qRgb(0, 0, 255));

    // Handles: a ring and a white dot on each corner of a selected graphic.
    const QPoint corner(250, 250); // lower-right corner of the back graphic
    // One pixel outside the corner, where the graphic itself does not reach: green page without a
    // handle, white dot with one.
    EXPECT_EQ(img.pixel(corner + QPoint(1, 1)), qRgb(0, 255, 0));
    editor.changeSelectionIndexes({1});
    img = shot(view);
    EXPECT_EQ(img.pixel(corner + QPoint(1, 1)), qRgb(255, 255, 255));
    view->hideHandlesMomentarily();
    img = shot(view);
    EXPECT_EQ(img.pixel(corner + QPoint(1, 1)), qRgb(0, 255, 0)) << "hidden handles";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isHidingHandles(); }, testsupport::scaledMs(2000))) << "waited for: !view->isHidingHandles()";
    img = shot(view);
    EXPECT_EQ(img.pixel(corner + QPoint(1, 1)), qRgb(255, 255, 255));

    view->setPauseDrawGraphicFlag(true);
    img = shot(view);
    // The same point was red before, so while drawing is paused the page is painted without its
    // graphics.
    EXPECT_EQ(img.pixel(175, 175), qRgb(0, 255, 0));
}

TEST_F(GraphicViewPaint, NoHandlesOnTheGraphicBeingEdited)
{
    view->setPageColor(Qt::green);
    view->setPageColorHexString(QStringLiteral("00FF00"));
    auto text = std::make_shared<SKTText>();
    text->initWithProperties({{QStringLiteral("textString"), QStringLiteral("hello")},
                              {QStringLiteral("bounds"), QStringLiteral("{{100, 100}, {200, 60}}")}});
    text->setSelectable(true);
    document.addInGraphics(text);
    settle();
    editor.changeSelectionIndexes({0});
    // 2 points outside the text box's upper-left corner (100, 100), within that corner's handle
    // but clear of the text.
    const QPoint outside(98, 98);
    EXPECT_EQ(shot(view).pixel(outside), qRgb(255, 255, 255));
    doubleClick({150, 120});
    // Editing has to be running, or the missing handle below would have another cause.
    ASSERT_EQ(view->editingGraphic(), text);
    EXPECT_EQ(shot(view).pixel(outside), qRgb(0, 255, 0));
}

TEST_F(GraphicViewPaint, SelectingOneMoreRepaintsOnlyItsDrawingBounds)
{
    SKTGraphicPtr a = addRect(100, 100, 50, 50);
    SKTGraphicPtr b = addRect(300, 100, 50, 50);
    SKTGraphicPtr c = addRect(500, 100, 50, 50);
    editor.changeSelectionIndexes({0});
    // Lets the paints from adding and selecting happen now, so the recorder sees just those of the
    // next change.
    QApplication::processEvents();
    PaintRecorder recorder;
    view->installEventFilter(&recorder);
    editor.changeSelectionIndexes({0, 1});
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.events > 0; }, testsupport::scaledMs(2000))) << "waited for: recorder.events > 0";
    // The drawing bounds reach beyond the graphic's own bounds and are asked for at the current
    // zoom, so they are the outer limit; b's plain bounds are the least that has to be repainted.
    const QRect expected = view->widgetRectFromCanvas(b->drawingBounds(float(view->zoomFactor())));
    EXPECT_TRUE(QRegion(expected).contains(recorder.painted.boundingRect()));
    EXPECT_TRUE(recorder.painted.contains(view->widgetRectFromCanvas(b->bounds())));
    EXPECT_FALSE(recorder.painted.intersects(view->widgetRectFromCanvas(a->bounds())));
    EXPECT_FALSE(recorder.painted.intersects(view->widgetRectFromCanvas(c->bounds())));

    // A move repaints the old and the new place only.
    recorder.painted = QRegion();
    recorder.events = 0;
    c->setBounds(QRectF(600, 300, 50, 50));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.events > 0; }, testsupport::scaledMs(2000))) << "waited for: recorder.events > 0";
    // The wait ends with the first paint event, so the old and new places both have to be marked
    // for repainting by then. Qt joins such updates into one event.
    EXPECT_TRUE(recorder.painted.contains(view->widgetRectFromCanvas(QRectF(500, 100, 50, 50))));
    EXPECT_TRUE(recorder.painted.contains(view->widgetRectFromCanvas(QRectF(600, 300, 50, 50))));
    EXPECT_FALSE(recorder.painted.intersects(view->widgetRectFromCanvas(a->bounds())));
    view->removeEventFilter(&recorder);
}

TEST_F(GraphicViewPaint, GridDrawsWhenShownAndNotWithZeroSpacing)
{
    view->setPageColor(Qt::white);
    view->setPageColorHexString(QStringLiteral("FFFFFF"));
    grid->setAlwaysShown(true);
    grid->setSpacing(10);
    QImage img = shot(view);
    // x 50 is on a vertical line, and y 5 is midway between the horizontal lines at 0 and 10, so
    // only the vertical line can colour it. (55, 5) is the middle of a cell.
    EXPECT_NE(img.pixel(50, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(55, 5), qRgb(255, 255, 255));
    grid->setSpacing(0);
    img = shot(view);
    EXPECT_EQ(img.pixel(50, 5), qRgb(255, 255, 255));
}

TEST_F(GraphicViewPaint, ABoxReadBackWithoutAShapeIsPaintedAsItsBox)
{
    // Pages write a box without a shape as "(null)", and it is read back so.
    view->setPageColor(Qt::white);
    view->setPageColorHexString(QStringLiteral("FFFFFF"));
    auto text = std::make_shared<SKTText>();
    text->setBounds(QRectF(20, 20, 200, 80));
    text->setTextString(QStringLiteral("Heading"));
    text->setBackgroundHexColorString(QStringLiteral("4682B4"));
    // Full opacity keeps the white page from mixing into the background colour compared below.
    text->setOpacity(1.0);
    text->setSelectable(true);
    text->setBubbleShape(QStringLiteral("(null)"));
    document.addInGraphics(text);
    settle();
    const QImage img = shot(view);
    // The probes sit 4 points inside the left edge and 5 inside the lower-right corner of the 200
    // x 80 box, so an outline smaller than the box would miss them.
    EXPECT_EQ(img.pixel(at(QPointF(24, 60))) & 0xFFFFFF, 0x4682B4u);
    EXPECT_EQ(img.pixel(at(QPointF(215, 95))) & 0xFFFFFF, 0x4682B4u);
    EXPECT_TRUE(text->bezierPathForDrawing().contains(QPointF(25, 25)));
}
