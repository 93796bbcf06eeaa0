// Offscreen pixel probes of the graphic kinds' drawing.
#include "ModelTestSupport.h"
#include "edition/EditionSettings.h"
#include "model/SKTCircle.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTRectangle.h"
#include "model/SKTText.h"

#include <QPainter>
#include <gtest/gtest.h>

using modeltest::make;

namespace {

// Drawing reads the shared EditionSettings, so each test starts from the same known values and the
// previous ones are put back afterwards.
class DrawKinds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This is a copy by value, taken before the reference below starts changing the shared
        // object.
        saved = EditionSettings::shared();
        auto &s = EditionSettings::shared();
        s.responsiveMode = false;
        s.templateViewerMode = false;
        s.currentZoomFactor = 1.0f;
        s.colorSelectorTarget = 0;
        // Three entries, so the valid indexes are 0 to 2. Index 1 is the red that the fill test
        // picks; -50 and 10000 later serve as indexes outside the palette.
        s.colorPalette = QStringList{QStringLiteral("CLEAR0"), QStringLiteral("FF0000"), QStringLiteral("00FF00")};
    }
    // Runs also after a failed assertion has left the test early, so changes a test makes to the
    // settings do not reach the next one.
    void TearDown() override { EditionSettings::shared() = saved; }
    EditionSettings saved;
};

// Draws the graphics on a transparent image of the given size, so a pixel's alpha tells whether
// anything was drawn there. Graphics passed in selected also get their handles.
QImage render(const SKTGraphicList &graphics, const QSize &size, const SKTGraphicList &selected = {})
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this the alpha probes would read noise.
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Smoothed edges cover some pixels in part, which is why the probes near an edge use ranges
    // instead of exact values.
    p.setRenderHint(QPainter::Antialiasing, true);
    SKTGraphic::drawGraphics(&p, graphics, selected);
    // Painting has to be finished before the image is handed back.
    p.end();
    return img;
}

// Gives 0 for untouched to 255 for opaque. The point must lie inside the image, as QImage leaves
// other positions undefined.
int alphaAt(const QImage &img, int x, int y)
{
    return qAlpha(img.pixel(x, y));
}

// First row holding a pixel that is not transparent, or -1.
int inkTop(const QImage &img)
{
    // Rows are the outer loop, so the first hit is the topmost. Alpha of 40 or less counts as
    // empty, which keeps a faint smoothed edge from moving the result up by a row.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 40)
                return y;
    return -1;
}

// An image in one colour in the archived form that the tests store under "contents", so the
// picture passes through the same decoding as one read from a page.
QByteArray pngOf(const QSize &size, const QColor &color)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    return SKTForms::archiveImage(img);
}

// A text box of 200 by 100 at the origin with fixed font, size and line spacing, so positions can
// be worked out by hand. The alignment is not checked here; one test passes 7 on purpose.
PropertyDictionary textDict(const QString &text, int vAlign)
{
    return {{QStringLiteral("textString"), text},
            {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {200, 100}}")},
            {QStringLiteral("fontFamily"), QStringLiteral("DejaVu Sans")},
            {QStringLiteral("fontSize"), QStringLiteral("12")},
            {QStringLiteral("lineSpacing"), QStringLiteral("1.3")},
            {QStringLiteral("fontColor"), QStringLiteral("000000")},
            {QStringLiteral("verticalAlignment"), QString::number(vAlign)}};
}

} // namespace

// Alignment 0 is top, 1 middle and 2 bottom.
TEST_F(DrawKinds, TextSitsByVerticalAlignment)
{
    int tops[3] = {};
    for (int v = 0; v < 3; ++v) {
        // The same text is used for all three, so the gap between the line's top and the first ink
        // cancels out when the tops are subtracted.
        auto t = make<SKTText>(textDict(QStringLiteral("Hxg"), v));
        const QImage img = render({t}, QSize(220, 120));
        tops[v] = inkTop(img);
        // Without ink the top would be -1 and the differences below would mean nothing.
        ASSERT_GE(tops[v], 0) << "alignment " << v;
        // 12 points at 1.3 give lines of 15.6 points, truncated.
        EXPECT_EQ(t->textHeight(), 15);
    }
    // Inside the published 10-point padding: middle (100 - 20 - 15) / 2 = 32.5
    // below the top; bottom 100 - 20 - 15 = 65.
    EXPECT_NEAR(tops[1] - tops[0], 32.5, 1);
    // inkTop gives whole rows, so a shift of 32.5 can be measured only as 32 or 33; hence the
    // tolerance of 1.
    EXPECT_NEAR(tops[2] - tops[0], 65, 1);
}

// The keys a graphic reports as changed.
struct KeysHeard : SKTGraphicObserver
{
    // Kept in the order of arrival and with repeats, so a key reported twice shows up.
    QStringList heard;
    void graphicDidChange(SKTGraphic &, const QString &key, const QVariant &) override { heard << key; }
};

TEST_F(DrawKinds, DrawingATextTellsItsObserversOnlyOfAChangedHeight)
{
    // The canvas draws a graphic again whenever it reports a change: a draw
    // that reports its unchanged height would keep the canvas drawing.
    KeysHeard keys;
    // The observer is added after the text is made, so values set during construction are not
    // heard. It is declared before the text and therefore outlives it.
    auto t = make<SKTText>(textDict(QStringLiteral("Hxg"), 0));
    t->addObserver(&keys);
    render({t}, QSize(220, 120));
    // The whole list is compared: the first draw may report the new height once and nothing else.
    EXPECT_EQ(keys.heard, QStringList{QStringLiteral("textHeight")});
    keys.heard.clear();
    render({t}, QSize(220, 120));
    EXPECT_EQ(keys.heard, QStringList());
    t->setTextString(QStringLiteral("Hxg\nsecond line"));
    // Drops what setTextString itself reported, so whatever is heard next comes from the draw.
    keys.heard.clear();
    render({t}, QSize(220, 120));
    // A second line makes the text taller, so this draw has to report again. Other keys are
    // allowed here.
    EXPECT_TRUE(keys.heard.contains(QStringLiteral("textHeight")));
    t->removeObserver(&keys);
}

// The flag is worked out while drawing. Reporting it when it has not changed would bring on the
// next draw.
TEST_F(DrawKinds, DrawingAPictureTellsItsObserversOnlyOfAChangedMaskFlag)
{
    // The same for a picture's mask flag, with and without a mask.
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "plain");
        KeysHeard keys;
        // slideShowNumber "-99" stands for a picture in no slideshow. With a number such as "3"
        // the picture would not be drawn, so the tests that look for pixels set it.
        auto img = make<SKTImage>({{QStringLiteral("contents"), pngOf(QSize(40, 40), Qt::red)},
                                   {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                                   {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {40, 40}}")}});
        if (masked) {
            QImage mask(40, 40, QImage::Format_ARGB32);
            mask.fill(Qt::white);
            img->setMaskImage(mask);
        }
        img->addObserver(&keys);
        // The first draw settles the flag; what it reports is not examined and is cleared below.
        render({img}, QSize(40, 40));
        EXPECT_EQ(img->maskFlag(), masked ? 1 : 0);
        keys.heard.clear();
        render({img}, QSize(40, 40));
        // With the flag already right, a second draw must be silent in both cases.
        EXPECT_EQ(keys.heard, QStringList());
        img->removeObserver(&keys);
    }
}

TEST_F(DrawKinds, TextIsNotDrawnWhileEdited)
{
    auto t = make<SKTText>(textDict(QStringLiteral("Hello"), 0));
    QImage img(220, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Called directly because render() has no way to say that the text is being edited, which the
    // second argument does.
    t->drawContentsInView(&p, true);
    p.end();
    EXPECT_EQ(inkTop(img), -1);
}

TEST_F(DrawKinds, TextBoxFillBorderAndPaletteColour)
{
    // The text is empty, so the pixel probed in the middle of the box shows the fill and no
    // letter.
    PropertyDictionary d = textDict(QString(), 0);
    d.insert(QStringLiteral("drawingFill"), true);
    d.insert(QStringLiteral("borderStyle"), QStringLiteral("dashed"));
    d.insert(QStringLiteral("borderWidth"), 0.0);
    d.insert(QStringLiteral("backgroundHexColorString"), QStringLiteral("0000FF"));
    auto t = make<SKTText>(d);
    // Blue is set both here and in the dictionary, so red can come only from the palette index.
    t->setFillColor(QColor(0, 0, 255));
    t->setFillColorIndex(1); // red in the palette
    const QImage img = render({t}, QSize(220, 120));
    // The palette's colour ends up in the graphic's own fillColor(), not just in the pixels.
    EXPECT_EQ(t->fillColor(), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(100, 50)).red(), 255);
    // A dashed border of width 0 is drawn 1 wide.
    EXPECT_EQ(t->borderWidth(), 1);
}

// For a zoom bubble the corner radius decides the shape: 8 gives "circle", 0 gives "rectangle". No
// shape name is passed in.
TEST_F(DrawKinds, ZoomBubbleSettlesItsShape)
{
    auto round = make<SKTText>({{QStringLiteral("zoomBubbleFlag"), QStringLiteral("1")},
                                {QStringLiteral("cornerRadius"), QStringLiteral("8")},
                                {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {100, 50}}")}});
    auto square = make<SKTText>({{QStringLiteral("zoomBubbleFlag"), QStringLiteral("1")},
                                 {QStringLiteral("cornerRadius"), QStringLiteral("0")},
                                 {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {100, 50}}")}});
    // No painter is needed. This call comes before the checks because it settles the path and the
    // shape name they read.
    round->drawBoxModel();
    square->drawBoxModel();
    EXPECT_TRUE(round->bezierPathForDrawing().contains(QPointF(50, 25)));
    // The point lies inside the box but outside its oval: (48 / 50)^2 + (23 / 25)^2 is about 1.77,
    // and above 1 is outside. The plain rectangle below contains the same point.
    EXPECT_FALSE(round->bezierPathForDrawing().contains(QPointF(2, 2)));
    EXPECT_EQ(round->bubbleShape(), QStringLiteral("circle"));
    EXPECT_TRUE(square->bezierPathForDrawing().contains(QPointF(2, 2)));
    EXPECT_EQ(square->bubbleShape(), QStringLiteral("rectangle"));
}

// The mirror image is part of contents: half of 100 rows is added below the picture, giving 150,
// while originalImageRect keeps the height of 100. The bounds are 150 high too, so one image row
// matches one canvas row.
TEST_F(DrawKinds, ReflectionHalfOfA200By100Image)
{
    auto img = make<SKTImage>({{QStringLiteral("contents"), pngOf(QSize(200, 100), Qt::red)},
                               {QStringLiteral("reflection"), QStringLiteral("0.5")},
                               {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                               {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {200, 150}}")}});
    EXPECT_EQ(img->contents().size(), QSize(200, 150));
    EXPECT_EQ(img->originalImageRect().height(), 100);
    const QImage out = render({img}, QSize(200, 150));
    EXPECT_EQ(alphaAt(out, 100, 50), 255);
    EXPECT_EQ(QColor(out.pixel(100, 50)).red(), 255);
    // The mirror image fades from about 0.2 downward to nothing.
    const int near = alphaAt(out, 100, 101);
    // The seam is at row 100, so the three probes sit at the start, middle and end of the 50
    // mirrored rows.
    const int mid = alphaAt(out, 100, 125);
    const int far = alphaAt(out, 100, 149);
    // 0.2 of 255 is 51; the range from 35 to 60 allows for the fade having already begun at row
    // 101.
    EXPECT_GT(near, 35);
    EXPECT_LE(near, 60);
    EXPECT_GT(near, mid);
    EXPECT_GT(mid, far);
    EXPECT_LE(far, 5);
}

// The source picture is opaque throughout, so a transparent corner can come only from clipping to
// the outline.
TEST_F(DrawKinds, OutlineShapeClipsTheImage)
{
    auto img = make<SKTImage>({{QStringLiteral("contents"), pngOf(QSize(100, 100), Qt::blue)},
                               {QStringLiteral("bubbleFlag"), QStringLiteral("1")},
                               {QStringLiteral("bubbleShape"), QStringLiteral("star")},
                               {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                               {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {100, 100}}")}});
    const QImage out = render({img}, QSize(100, 100));
    EXPECT_EQ(alphaAt(out, 2, 2), 0);
    EXPECT_EQ(alphaAt(out, 97, 97), 0);
    EXPECT_EQ(alphaAt(out, 50, 50), 255);
    EXPECT_EQ(QColor(out.pixel(50, 50)).blue(), 255);

    // An empty shape name clips to the oval and settles to "circle".
    img->setBubbleShape(QString());
    const QImage oval = render({img}, QSize(100, 100));
    // The name is settled by the draw, so it is read after render().
    EXPECT_EQ(img->bubbleShape(), QStringLiteral("circle"));
    // The oval is a circle of radius 50 about (50, 50). This corner point is about 66 away and is
    // cut off; (50, 3) is 47 away and stays.
    EXPECT_EQ(alphaAt(oval, 3, 3), 0);
    EXPECT_EQ(alphaAt(oval, 50, 3), 255);
}

// The box runs from (50, 50) to (150, 100) with its centre at (100, 75). Turned by 90 degrees it
// covers x from 75 to 125 and y from 25 to 125.
TEST_F(DrawKinds, RotatedImageTurnsAboutItsCentre)
{
    QImage halves(100, 50, QImage::Format_ARGB32);
    halves.fill(Qt::blue);
    QPainter hp(&halves);
    // Red on the left and blue on the right make the direction of the turn visible; a single
    // colour would show only the outline.
    hp.fillRect(0, 0, 50, 50, Qt::red);
    // The painter is finished before the picture is archived, so the stored pixels include the red
    // half.
    hp.end();
    auto img = make<SKTImage>({{QStringLiteral("contents"), SKTForms::archiveImage(halves)},
                               {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                               {QStringLiteral("rotationAngle"), QStringLiteral("90")},
                               {QStringLiteral("bounds"), QStringLiteral("{{50, 50}, {100, 50}}")}});
    const QImage out = render({img}, QSize(200, 200));
    // Upright now: 50 wide, 100 high about (100, 75).
    EXPECT_EQ(alphaAt(out, 60, 75), 0);
    EXPECT_EQ(alphaAt(out, 100, 75), 255);
    // Row 35 lies in the upper half and row 115 in the lower. Red on top means the turn is
    // clockwise on screen, where y grows downwards.
    const QColor top(out.pixel(100, 35));
    const QColor bottom(out.pixel(100, 115));
    EXPECT_EQ(top.red(), 255) << "left half turns to the top";
    EXPECT_EQ(bottom.blue(), 255);
}

// The box stays where it is and only its content is mirrored: column 10 shows what was in column
// 89, from the blue half, and column 90 what was in column 9.
TEST_F(DrawKinds, FlippedImageMirrorsInPlace)
{
    QImage halves(100, 50, QImage::Format_ARGB32);
    halves.fill(Qt::blue);
    QPainter hp(&halves);
    hp.fillRect(0, 0, 50, 50, Qt::red);
    hp.end();
    auto img = make<SKTImage>({{QStringLiteral("contents"), SKTForms::archiveImage(halves)},
                               {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                               {QStringLiteral("flippedHorizontally"), true},
                               {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {100, 50}}")}});
    const QImage out = render({img}, QSize(100, 50));
    EXPECT_EQ(QColor(out.pixel(10, 25)).blue(), 255);
    EXPECT_EQ(QColor(out.pixel(90, 25)).red(), 255);
}

// The picture and its box are valid, so it is the slideshow number alone that leaves the canvas
// empty.
TEST_F(DrawKinds, ImageInASlideshowDrawsNoPicture)
{
    auto img = make<SKTImage>({{QStringLiteral("contents"), pngOf(QSize(40, 40), Qt::red)},
                               {QStringLiteral("slideShowNumber"), QStringLiteral("3")},
                               {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {40, 40}}")}});
    EXPECT_EQ(inkTop(render({img}, QSize(40, 40))), -1);
}

// The line is level at y = 50 and 4 wide, so its shaft covers y from 48 to 52. The probes lie
// along the shaft, beside it, in the head and past the tip.
TEST_F(DrawKinds, ArrowHeadOnAWideLine)
{
    auto line = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("{20, 50}")},
                               {QStringLiteral("endPoint"), QStringLiteral("{180, 50}")},
                               {QStringLiteral("borderStyle"), QStringLiteral("solid")},
                               {QStringLiteral("borderWidth"), 4.0},
                               {QStringLiteral("borderHexColorString"), QStringLiteral("000000")},
                               {QStringLiteral("drawEndArrow"), QStringLiteral("1")}});
    line->setBorderColor(Qt::black);
    // The arrow's base lies 4 before the end, at 180 - 4 = 176. A 4-wide shaft drawn on to 180
    // would blunt the point.
    EXPECT_EQ(line->generateArrowBasePoint(line->beginPoint(), line->endPoint()), QPointF(176, 50));
    const QImage out = render({line}, QSize(200, 100));
    EXPECT_EQ(alphaAt(out, 100, 50), 255);  // the shaft
    EXPECT_EQ(alphaAt(out, 100, 46), 0);    // 4 wide only
    EXPECT_GT(alphaAt(out, 175, 46), 200);  // the head is wider than the shaft
    EXPECT_LT(alphaAt(out, 179, 47), 60);   // no shaft beside the tip
    EXPECT_EQ(alphaAt(out, 183, 50), 0);    // nothing past the tip
}

// A level or upright line has a bounding box without area, and QRectF contains no point in such a
// box. The line therefore needs a hit test of its own, with some reach when its width is 0.
TEST_F(DrawKinds, LevelLineOfWidthZeroCanBeHit)
{
    struct Row {
        int width;
        QPointF point;
        bool hit;
    } rows[] = {
        {0, {100, 50}, true}, {0, {100, 55}, true}, {0, {100, 61}, false}, {0, {250, 50}, false},
        {2, {100, 51}, true}, {2, {100, 53}, false},
    };
    // At width 0 a point 5 away hits and one 11 away misses, as does one beyond the end at x =
    // 200. With a width of 2 the reach shrinks to the line itself: 1 away hits, 3 away misses.
    for (const Row &r : rows) {
        auto line = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("{0, 50}")},
                                   {QStringLiteral("endPoint"), QStringLiteral("{200, 50}")}});
        line->setBorderWidth(r.width);
        EXPECT_EQ(line->isContentsUnderPoint(r.point), r.hit) << r.width << " " << r.point.y();
    }
    auto upright = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("{40, 0}")},
                                  {QStringLiteral("endPoint"), QStringLiteral("{40, 100}")}});
    upright->setBorderWidth(0);
    // The same reach works sideways: the point is 5 to the right of a line without width.
    EXPECT_TRUE(upright->isContentsUnderPoint(QPointF(45, 50)));
    auto diagonal = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("{0, 0}")},
                                   {QStringLiteral("endPoint"), QStringLiteral("{100, 100}")}});
    diagonal->setBorderWidth(0);
    // This point is 9 below the line, the next one 11 below. Measured at right angles they are
    // about 6.4 and 7.8 away, so a reach of 10 in that direction would wrongly take in the second.
    EXPECT_TRUE(diagonal->isContentsUnderPoint(QPointF(50, 59)));
    EXPECT_FALSE(diagonal->isContentsUnderPoint(QPointF(50, 61)));
    // Handle 1 is the begin point and 2 the end point; 0 means no handle. A point slightly off
    // still finds its handle.
    EXPECT_EQ(diagonal->handleUnderPoint(QPointF(1, 1), 1), 1);
    EXPECT_EQ(diagonal->handleUnderPoint(QPointF(99, 99), 1), 2);
    EXPECT_EQ(diagonal->handleUnderPoint(QPointF(50, 50), 1), 0);
}

// Checks that a pasted graphic can be drawn, beyond having the right properties. The boxes end at
// x = 90 and begin at x = 110, so neither drawing can cover the other's probes.
TEST_F(DrawKinds, PastedRectangleAndCircleAreVisible)
{
    auto rect = make<SKTRectangle>({{QStringLiteral("bounds"), QStringLiteral("{{10, 10}, {80, 60}}")}});
    auto circle = make<SKTCircle>({{QStringLiteral("bounds"), QStringLiteral("{{110, 10}, {80, 60}}")}});
    circle->setDrawingFill(true);
    circle->setFillColor(QColor(0, 200, 0));
    const auto data = SKTGraphic::pasteboardDataWithGraphics({rect, circle});
    ASSERT_TRUE(data.has_value());
    const auto pasted = SKTGraphic::graphicsWithPasteboardData(*data);
    ASSERT_TRUE(pasted.has_value());
    ASSERT_EQ(pasted->size(), 2);
    EXPECT_EQ(pasted->at(0)->className(), QStringLiteral("SKTRectangle"));
    const QImage out = render(*pasted, QSize(200, 80));
    // The rectangle's stroke on its left edge, nothing inside (no fill).
    EXPECT_GT(alphaAt(out, 10, 40), 100);
    EXPECT_EQ(alphaAt(out, 50, 40), 0);
    // The circle is filled green inside its oval only.
    EXPECT_EQ(QColor(out.pixel(150, 40)).green(), 200);
    // Just inside the corner of the circle's box and outside its oval; a fill of the whole box
    // would show here.
    EXPECT_EQ(alphaAt(out, 112, 12), 0);
}

TEST_F(DrawKinds, HandlesOfASelectedGraphic)
{
    auto rect = make<SKTRectangle>({{QStringLiteral("bounds"), QStringLiteral("{{20, 20}, {100, 60}}")}});
    // With the stroke off and no fill set, what appears comes from the selection: handles and
    // dashed outline.
    rect->setDrawingStroke(false);
    const QImage out = render({rect}, QSize(140, 100), {rect});
    // A white dot inside a red ring at each corner and edge middle (the
    // dashed outline runs over their centres).
    EXPECT_EQ(QColor(out.pixel(22, 22)), QColor(Qt::white));
    // The probes are 2 to the right of and 2 below the handle centres at (20, 20) and (70, 80),
    // which keeps them clear of the outline.
    EXPECT_EQ(QColor(out.pixel(72, 82)), QColor(Qt::white));
    // 4 out from the corner in both directions, so about 5.7 from the centre. The limits are loose
    // because the ring's edge is smoothed.
    const QColor ring(out.pixel(16, 16));
    EXPECT_GT(ring.red(), 150);
    EXPECT_LT(ring.green(), 150);
    // The dashed black outline between the handles.
    bool dark = false;
    // A dash gap may fall on a given column, so the stretch between the corner handle and the
    // middle one is searched, and one dark pixel is enough.
    for (int x = 30; x < 60; ++x)
        dark = dark || (qAlpha(out.pixel(x, 20)) > 90 && QColor(out.pixel(x, 20)).red() < 60);
    EXPECT_TRUE(dark);
    // No handles in the template viewer.
    EditionSettings::shared().templateViewerMode = true;
    // The graphic is still passed as selected, so the viewer mode is what suppresses the handles.
    // TearDown puts the flag back.
    EXPECT_EQ(inkTop(render({rect}, QSize(140, 100), {rect})), -1);
}

// Dictionary values a page or the clipboard can carry; none may crash and
// each gives a sound drawing.
TEST_F(DrawKinds, HostileDictionaryValues)
{
    // Reflection above 1 is clamped to a full-height mirror image.
    auto tall = make<SKTImage>({{QStringLiteral("contents"), pngOf(QSize(20, 10), Qt::red)},
                                {QStringLiteral("reflection"), QStringLiteral("2.0")},
                                {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                                {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {20, 20}}")}});
    EXPECT_EQ(tall->reflection(), 1.0);
    // The height is 10 + 1.0 * 10 = 20; without the clamp a factor of 2.0 would ask for 30.
    EXPECT_EQ(tall->contents().size(), QSize(20, 20));
    auto negative = make<SKTImage>({{QStringLiteral("contents"), pngOf(QSize(20, 10), Qt::red)},
                                    {QStringLiteral("reflection"), QStringLiteral("-4")}});
    EXPECT_EQ(negative->reflection(), 0.0);
    // A negative factor becomes 0, so no rows are added and the picture keeps its own height.
    EXPECT_EQ(negative->contents().size(), QSize(20, 10));

    struct Row {
        const char *name;
        SKTGraphicPtr graphic;
    };
    auto missing = make<SKTImage>({{QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                                   {QStringLiteral("borderWidth"), 2.0},
                                   {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {50, 50}}")}});
    // Two wrong forms at once: the bytes under contents are no picture, and the mask is text
    // instead of bytes.
    auto garbage = make<SKTImage>({{QStringLiteral("contents"), QByteArray("not an image")},
                                   {QStringLiteral("maskImage"), QStringLiteral("nor a mask")},
                                   {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                                   {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {50, 50}}")}});
    // The picture is real but its box has no size, which any scaling from picture to box has to
    // survive.
    auto zeroSize = make<SKTImage>({{QStringLiteral("contents"), pngOf(QSize(20, 20), Qt::red)},
                                    {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                                    {QStringLiteral("bounds"), QStringLiteral("{{5, 5}, {0, 0}}")}});
    auto emptyPicture = make<SKTImage>({{QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                                        {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {30, 30}}")}});
    // An image of 0 by 0 is null to Qt. Here it arrives through the setter rather than through a
    // missing key.
    emptyPicture->set_contents(QImage(0, 0, QImage::Format_ARGB32));
    PropertyDictionary shapeDict = textDict(QStringLiteral("still drawn"), 0);
    shapeDict.insert(QStringLiteral("bubbleShape"), QStringLiteral("no-such-shape"));
    // The fill is switched on so that a wrongly accepted shape would leave red pixels to find.
    shapeDict.insert(QStringLiteral("drawingFill"), true);
    auto unknownShape = make<SKTText>(shapeDict);
    unknownShape->setFillColor(Qt::red);
    auto low = make<SKTText>(textDict(QStringLiteral("x"), 0));
    low->setFillColorIndex(-50);
    auto high = make<SKTText>(textDict(QStringLiteral("x"), 0));
    high->setFillColorIndex(10000);
    // Two cases in one: no text, and an alignment of 7 where 0 to 2 are defined.
    auto empty = make<SKTText>(textDict(QString(), 7));
    auto nonString = make<SKTText>({{QStringLiteral("textString"), 42},
                                    {QStringLiteral("bounds"), QStringLiteral("{{0, 0}, {60, 20}}")}});
    // The box is 200 by 100, so margins of 400 and 500 leave less than no room for the text.
    auto hugeMargins = make<SKTText>(textDict(QStringLiteral("margins"), 1));
    hugeMargins->setLeftMargin(400);
    hugeMargins->setTopMargin(500);
    // One point is unreadable and the other is not given at all.
    auto badLine = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("garbage")},
                                  {QStringLiteral("borderStyle"), QStringLiteral("dotted")}});

    const Row rows[] = {
        {"image without contents", missing}, {"image from garbage", garbage}, {"zero-size bounds", zeroSize},
        {"zero-size picture", emptyPicture}, {"unknown bubble shape", unknownShape}, {"palette index -50", low},
        {"palette index 10000", high},       {"empty text", empty},           {"text that is no string", nonString},
        {"margins beyond the box", hugeMargins}, {"line without points", badLine},
    };
    // Each graphic is also drawn as selected, so the handles have to cope with empty boxes and
    // missing points too.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Taken after the index was set and just before drawing, so a change made by the draw
        // itself is caught.
        const QColor fillBefore = r.graphic->fillColor();
        const QImage out = render({r.graphic}, QSize(220, 120), {r.graphic});
        EXPECT_FALSE(out.isNull());
        if (r.graphic == low || r.graphic == high) {
            EXPECT_EQ(r.graphic->fillColor(), fillBefore) << "an index outside the palette changes nothing";
        }
    }
    // These checks follow the loop, so they describe the graphics after drawing.
    EXPECT_TRUE(missing->contents().isNull());
    EXPECT_TRUE(garbage->maskImage().isNull());
    EXPECT_EQ(garbage->maskFlag(), 0);
    EXPECT_EQ(badLine->bounds(), QRectF());
    // As with the dashed text box, a dotted line ends up 1 wide after it is drawn.
    EXPECT_EQ(badLine->borderWidth(), 1);
    // An unknown shape fills nothing, but the text is still drawn.
    const QImage shapeOut = render({unknownShape}, QSize(220, 120));
    // Rendered without a selection, so the ink found is the text and not a handle.
    EXPECT_NE(inkTop(shapeOut), -1);
    // Inside the box but well below the single line of text at its top: a fallback to a plain
    // rectangle would be red here.
    EXPECT_NE(QColor(shapeOut.pixel(150, 80)), QColor(Qt::red));
    // An empty text draws nothing and records no text height.
    EXPECT_EQ(inkTop(render({empty}, QSize(220, 120))), -1);
    EXPECT_EQ(empty->textHeight(), 0);
}
