// Slideshow graphics: slides, paging, strip layout and drawing.
#include "TableTestSupport.h"

#include "model/SKTPropertyForms.h"
#include "model/SKTSlideshow.h"

using namespace tabletest;

namespace {

TransformViewPtr slide(int w, int h, const QColor &color = Qt::red)
{
    auto s = TransformView::initWithFrame(QRectF());
    s->setOriginalWidth(w);
    s->setOriginalHeight(h);
    // The picture is a tenth of the stated size but at least one pixel each way, so it stays small
    // and valid: 300 by 600 gives 30 by 60.
    s->setImage(solidImage(std::max(1, w / 10), std::max(1, h / 10), color));
    return s;
}

std::shared_ptr<SKTSlideshow> slideshow(const QRectF &bounds, const TransformViewList &slides)
{
    PropertyDictionary d{{QStringLiteral("className"), QStringLiteral("SKTSlideshow")},
                         {QStringLiteral("bounds"), SKTForms::stringFromRect(bounds)}};
    // With no slides the key is left out altogether, so the empty case also covers a dictionary
    // without a list.
    if (!slides.isEmpty())
        d.insert(QStringLiteral("imageArray"), QVariant::fromValue(slides));
    return modeltest::make<SKTSlideshow>(d);
}

TEST(Slideshow, MadeFromItsDictionaryAndNeverCopied)
{
    TransformViewList slides{slide(100, 50), slide(100, 50)};
    auto s = slideshow(QRectF(0, 0, 500, 250), slides);
    EXPECT_EQ(s->totalNumofSlides(), 2);
    // Compares pointers, so a slide changed through the list is the very one the test holds. Later
    // tests rely on this when they read frames from their own slides.
    EXPECT_EQ(s->imageArray().first(), slides.first()); // the same slide records
    EXPECT_EQ(s->currentImageIndex(), 0);
    EXPECT_EQ(s->copy(), nullptr);
    EXPECT_FALSE(s->properties().contains(QStringLiteral("imageArray")));
    auto empty = slideshow(QRectF(0, 0, 500, 250), {});
    EXPECT_EQ(empty->totalNumofSlides(), 0);
    // Either list form travels: as a QVariant it holds the same records.
    EXPECT_EQ(SKTTable::imageListFromValue(s->imageArray()), TransformViewList(slides));
}

TEST(Slideshow, ArrowsPageWithinTheSlides)
{
    auto s = slideshow(QRectF(100, 100, 500, 250), {slide(100, 50), slide(100, 50), slide(100, 50)});
    // The arrow areas lie at the two sides, below the middle line at y 225. This point is 20 in
    // from the right edge and 10 below that line; the other is 5 in from the left and 49 below.
    const QPointF next(100 + 500 - 20, 100 + 125 + 10);
    const QPointF previous(100 + 5, 100 + 125 + 49);
    s->activateSlideshowArrows(previous); // first slide: stays
    EXPECT_EQ(s->currentImageIndex(), 0);
    s->activateSlideshowArrows(next);
    s->activateSlideshowArrows(next);
    s->activateSlideshowArrows(next); // last slide: stays
    EXPECT_EQ(s->currentImageIndex(), 2);
    s->activateSlideshowArrows(previous);
    EXPECT_EQ(s->currentImageIndex(), 1);
    // The bottom edge of an area is outside it, as is the centre of the slideshow.
    s->activateSlideshowArrows(QPointF(105, 100 + 125 + 50));
    s->activateSlideshowArrows(QPointF(350, 225));
    EXPECT_EQ(s->currentImageIndex(), 1);

    // Narrower than two arrows: the overlap moves forward.
    auto narrow = slideshow(QRectF(0, 0, 60, 100), {slide(10, 10), slide(10, 10)});
    // The point is 30 from both sides. Taking it as the previous arrow would leave the index at 0,
    // so 1 shows that the next arrow wins.
    narrow->activateSlideshowArrows(QPointF(30, 60));
    EXPECT_EQ(narrow->currentImageIndex(), 1);
}

TEST(Slideshow, AddedSlideBecomesCurrent)
{
    auto s = slideshow(QRectF(0, 0, 500, 250), {slide(100, 50), slide(100, 50), slide(100, 50)});
    s->addIntoImageArray(slide(200, 100));
    EXPECT_EQ(s->currentImageIndex(), 3);
    QImage img = canvas(700, 400);
    // Slide numbers and frames are looked at after drawing, which lays out the strip. Each slide
    // has a slot as wide as the slideshow, so the fourth starts at 3 * 500.
    draw(*s, img);
    EXPECT_EQ(s->imageArray().at(3)->slideNumber(), 3);
    EXPECT_DOUBLE_EQ(s->imageArray().at(3)->frame().x(), 3 * 500 + 0);

    auto empty = slideshow(QRectF(0, 0, 500, 250), {});
    // Paging with no slides must leave the index usable: the first slide added afterwards is at 0.
    empty->activateSlideshowArrows(QPointF(480, 130));
    empty->addIntoImageArray(slide(10, 10));
    EXPECT_EQ(empty->currentImageIndex(), 0);
}

TEST(Slideshow, PortraitSlideFitsToTheWidthAndShowsFromTheTop)
{
    auto portrait = slide(300, 600, QColor(0, 128, 0));
    auto landscape = slide(1000, 250);
    auto s = slideshow(QRectF(20, 30, 500, 250), {portrait, landscape});
    // Larger than the slideshow, so that what is drawn below its bottom edge at 280 can be seen.
    QImage img = canvas(800, 900);
    draw(*s, img);
    // The longer side becomes the slideshow width.
    EXPECT_EQ(portrait->imageSize(), QSizeF(250, 500));
    // The height of 600 is scaled to 500 and the width to 250, which is centred in the slot at x
    // 125. The frame starts at y 0, where centring a slide taller than the slideshow would give
    // -125.
    EXPECT_EQ(portrait->frame(), QRectF((500 - 250) / 2, 0, 250, 500));
    EXPECT_EQ(portrait->slideWidth(), 500);
    // Scaled from 1000 by 250 to 500 by 125 and centred from top to bottom. The division is
    // between whole numbers, so y is 62, not 62.5.
    EXPECT_EQ(landscape->frame(), QRectF(500 + 0, (250 - 125) / 2, 500, 125));
    EXPECT_EQ(landscape->slideNumber(), 1);
    // Shown at the left edge from the top, extending below the slideshow.
    EXPECT_EQ(img.pixel(25, 35), qRgb(0, 128, 0));
    EXPECT_EQ(img.pixel(25, 30 + 480), qRgb(0, 128, 0));
    // The portrait is painted from x 20 to 270, so 280 is blank. Drawn at its frame offset of 125
    // it would cover this point.
    EXPECT_EQ(img.pixel(20 + 260, 100), qRgb(255, 255, 255));
    // First of two slides: the next arrow only.
    EXPECT_NE(img.pixel(20 + 500 - 20, 30 + 125 + 25), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(20 + 300, 30 + 125 + 25), qRgb(255, 255, 255));
}

TEST(Slideshow, BorderPathClearsTheFill)
{
    auto s = slideshow(QRectF(0, 0, 100, 80), {});
    s->setFillColor(Qt::yellow);
    // Asking for the path also changes the slideshow: the yellow fill set above is fully
    // transparent afterwards, so the call has to come before the alpha check.
    const QPainterPath path = s->bezierPathForDrawing();
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 80));
    EXPECT_EQ(s->fillColor().alpha(), 0);
    // A clear fill and an empty slide list do not stop a point inside from being hit.
    EXPECT_TRUE(s->isContentsUnderPoint(QPointF(50, 40)));
}

} // namespace
