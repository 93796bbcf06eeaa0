// Cell placement and image paddings of responsive section cells.
#include "inspector/ResponsiveAlignment.h"

#include <gtest/gtest.h>

using namespace ResponsiveAlignment;

TEST(ResponsiveAlignment, PlacementInACell)
{
    const QRectF cell(100, 50, 300, 200);
    const QRectF graphic(120.5, 70, 101, 40);
    EXPECT_EQ(placedX(cell, graphic, Left), 100.0);
    EXPECT_EQ(placedX(cell, graphic, Center), 200.5);
    EXPECT_EQ(placedX(cell, graphic, Right), 299.0);
    EXPECT_FALSE(placedX(cell, graphic, Auto));
    EXPECT_FALSE(placedX(cell, graphic, 7));
    // No cell under the corner: the graphic stays.
    for (int a : {Left, Center, Right})
        EXPECT_FALSE(placedX(QRectF(), graphic, a)) << a;
}

TEST(ResponsiveAlignment, ImagePaddings)
{
    const QSizeF box(300, 100), picture(400, 200);
    EXPECT_EQ(imagePaddings(box, picture, Center), (Paddings{16, 16}));
    EXPECT_EQ(imagePaddings(box, picture, Auto), (Paddings{16, 16}));
    EXPECT_EQ(imagePaddings(box, picture, Left), (Paddings{0, 33}));
    EXPECT_EQ(imagePaddings(box, picture, Right), (Paddings{33, 0}));
    // A box no wider than the picture at its height, no picture, or a zero size: unchanged.
    EXPECT_FALSE(imagePaddings(QSizeF(200, 100), picture, Center));
    EXPECT_FALSE(imagePaddings(QSizeF(150, 100), picture, Left));
    EXPECT_FALSE(imagePaddings(box, QSizeF(), Center));
    EXPECT_FALSE(imagePaddings(box, QSizeF(400, 0), Center));
    EXPECT_FALSE(imagePaddings(QSizeF(0, 100), picture, Center));
    EXPECT_FALSE(imagePaddings(QSizeF(300, 0), picture, Center));
}
