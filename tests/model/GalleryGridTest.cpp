// Gallery grids: cells, spots, placing images and drawing them fitted.
#include "TableTestSupport.h"

#include "model/SKTGalleryGrid.h"
#include "model/SKTPropertyForms.h"

using namespace tabletest;

namespace {

// The bitmap is a tenth of the stated original size but never below one pixel a side: 400 by 400
// gets 40 by 40, and 10 by 10 gets 1 by 1.
TransformViewPtr placed(int row, int column, int w, int h, const QColor &color = Qt::red)
{
    auto i = TransformView::initWithFrame(QRectF());
    i->setRowSpot(row);
    i->setColumnSpot(column);
    i->setOriginalWidth(w);
    i->setOriginalHeight(h);
    i->setImage(solidImage(std::max(1, w / 10), std::max(1, h / 10), color));
    return i;
}

// Builds the grid from a property dictionary in which the numbers are strings and the images
// travel as a QVariant list. The default bounds start at (40, 60), which is where the 40 and 60 in
// the expected values come from.
std::shared_ptr<SKTGalleryGrid> gallery(int rows, int columns, int padding, const TransformViewList &images,
                                        const QRectF &bounds = QRectF(40, 60, 500, 200))
{
    return modeltest::make<SKTGalleryGrid>({{QStringLiteral("className"), QStringLiteral("SKTGalleryGrid")},
                                            {QStringLiteral("bounds"), SKTForms::stringFromRect(bounds)},
                                            {QStringLiteral("numOfGalleryRows"), QString::number(rows)},
                                            {QStringLiteral("numOfGalleryColumns"), QString::number(columns)},
                                            {QStringLiteral("padding"), QString::number(padding)},
                                            {QStringLiteral("shadowFlag"), QStringLiteral("0")},
                                            {QStringLiteral("imageArray"), QVariant::fromValue(images)}});
}

TEST(GalleryGrid, SquareAndPortraitImagesCentredInTheirCells)
{
    auto square = placed(0, 0, 400, 400, QColor(0, 0, 200));
    auto portrait = placed(0, 1, 600, 900);
    auto outside = placed(5, 0, 100, 100);
    auto g = gallery(1, 3, 5, {square, portrait, outside});
    // Columns are whole points wide: 500 / 3 gives 166, so column 1 starts at 40 + 166.
    EXPECT_EQ(g->cellRect(0, 1), QRect(40 + 166, 60, 166, 200));
    QImage img = canvas(600, 300);
    // Drawing records each image's fitted rectangle, so it has to come before the galleryDimension
    // checks.
    draw(*g, img);
    // Padding of 5 on every side leaves 156 by 190 of the 166 by 200 cell. The square becomes 156
    // by 156, and half of the 34 points left in height, 17, plus the padding gives the 22.
    EXPECT_EQ(square->galleryDimension(), QRectF(40 + 5, 60 + 22, 156, 156));
    EXPECT_EQ(square->frame(), square->galleryDimension());
    // Here the height is the limit: 190 * 600 / 900 is cut to 126, and half of the 30 points left
    // in width gives the 15.
    EXPECT_EQ(portrait->galleryDimension(), QRectF(40 + 166 + 5 + 15, 60 + 5, 126, 190));
    EXPECT_EQ(portrait->imageSize(), QSizeF(126, 190));
    // An image whose spot lies outside the grid stays and is not drawn.
    EXPECT_TRUE(outside->galleryDimension().isNull());
    EXPECT_EQ(g->imageArray().size(), 3);
    // The first pixel is the middle of the drawn square; the second, at y = 75, lies in the same
    // cell but above the image's top at 82, so the canvas still shows.
    EXPECT_EQ(img.pixel(40 + 5 + 78, 60 + 22 + 78), qRgb(0, 0, 200));
    EXPECT_EQ(img.pixel(40 + 5 + 78, 60 + 15), qRgb(255, 255, 255));
    EXPECT_EQ(g->grabTransformViewBounds(40 + 100, 60 + 100), square->galleryDimension());

    // What the generator gets without a draw is what the draw recorded.
    auto again = gallery(1, 3, 5, {placed(0, 0, 400, 400)});
    const auto layout = again->layoutImages();
    ASSERT_EQ(layout.size(), 1);
    EXPECT_EQ(layout.first().rect, QRect(45, 82, 156, 156));
}

TEST(GalleryGrid, SpotsLeftoverStripAndReadingOrder)
{
    auto g = gallery(1, 3, 5, {});
    // Three columns of 166 cover offsets 0 to 497. The two points left over from the division
    // belong to no cell, nor does the right edge at 500.
    EXPECT_EQ(g->grabRowSpot(40 + 497, 100), 0);
    EXPECT_EQ(g->grabColumnSpot(40 + 497, 100), 2);
    for (int x : {40 + 498, 40 + 499, 40 + 500}) {
        EXPECT_EQ(g->grabRowSpot(x, 100), SKTNone);
        EXPECT_EQ(g->grabColumnSpot(x, 100), SKTNone);
        EXPECT_EQ(g->grabImageSelected(x, 100), nullptr);
    }
    // The returned point holds the row in x and the column in y. After the last column comes
    // column 0 of the next row, even though this grid has only one row.
    EXPECT_EQ(g->grabNextSpot(0, 2), QPoint(1, 0));
    EXPECT_EQ(g->grabNextSpot(0, 0), QPoint(0, 1));

    auto big = gallery(3, 4, 0, {}, QRectF(0, 0, 400, 300));
    // Cells are 100 by 100, so the point falls in row 1, column 2. Counting that cell, two are
    // left in its row and four in the row below, which makes 6.
    EXPECT_EQ(big->grabMaxNumToAdd(QPointF(250, 150)), (3 - 1) * 4 - 2);
    EXPECT_EQ(big->grabMaxNumToAdd(QPointF(900, 900)), 0);

    // With no rows, even a point inside the bounds must answer SKTNone.
    auto none = gallery(0, 3, 0, {});
    EXPECT_EQ(none->grabRowSpot(50, 70), SKTNone);
}

TEST(GalleryGrid, PlacingReplacesAndUnplacedIsNotAdded)
{
    auto g = gallery(2, 2, 0, {});
    // Both images name spot (1, 1), so the second has to take the place of the first and the list
    // stays at one entry.
    g->addIntoImageArray(placed(1, 1, 10, 10));
    auto newer = placed(1, 1, 20, 20);
    g->addIntoImageArray(newer);
    ASSERT_EQ(g->imageArray().size(), 1);
    EXPECT_EQ(g->grabSelectedImageAtSpot(1, 1), newer);
    EXPECT_TRUE(g->isSpotAlreadyPopulated(1, 1));
    EXPECT_FALSE(g->isSpotAlreadyPopulated(0, 1));
    g->addIntoImageArray(placed(SKTNone, 1, 20, 20));
    EXPECT_EQ(g->imageArray().size(), 1);
}

TEST(GalleryGrid, FirstImageGivesSectionPlacement)
{
    auto first = placed(0, 0, 10, 10);
    first->setSectionNumber(4);
    first->setSectionRowSpot(0);
    first->setSectionColumnSpot(2);
    first->setResponsiveResizeFlag(1);
    // Nothing sets section values on the grid itself; the ones read below come from the image at
    // the head of its list.
    auto g = gallery(1, 1, 0, {first});
    EXPECT_EQ(g->sectionNumber(), 4);
    EXPECT_EQ(g->sectionColumnSpot(), 2);
    EXPECT_EQ(g->responsiveResizeFlag(), 1);
    EXPECT_FALSE(g->properties().contains(QStringLiteral("numOfGalleryRows")));
    EXPECT_TRUE(g->keyPathsForValuesAffectingDrawingContents().contains(QStringLiteral("padding")));
}

} // namespace
