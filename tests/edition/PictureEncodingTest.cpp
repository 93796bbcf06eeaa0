// Encoding lends the picture's pixels to the writer: what is written must be
// the picture, in every pixel format, and the picture itself stays as it was.
#include <gtest/gtest.h>
#include "edition/DataCentre.h"

#include <QColorSpace>
#include <QImage>
#include <QPainter>

namespace {

// 37 x 23 (odd widths pad their lines) with a colour per pixel.
QImage patterned(QImage::Format format)
{
    QImage argb(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            argb.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, format == QImage::Format_ARGB32 ? 40 + x * 5 : 255));
    if (format == QImage::Format_Indexed8) {
        QImage indexed(argb.size(), QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(240, 240, 0)});
        for (int y = 0; y < indexed.height(); ++y)
            for (int x = 0; x < indexed.width(); ++x)
                indexed.setPixel(x, y, (x + y) % 4);
        return indexed;
    }
    return argb.convertToFormat(format);
}

} // namespace

TEST(PictureEncoding, WrittenPixelsAreThePictureAndThePictureIsLeftAlone)
{
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8,
                                      QImage::Format_Grayscale8, QImage::Format_RGB888};
    for (const QImage::Format format : formats) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(::testing::Message() << "format " << int(format) << " ratio " << ratio);
            QImage picture = patterned(format);
            picture.setDevicePixelRatio(ratio);
            picture.setText(QStringLiteral("Description"), QStringLiteral("a patterned picture"));
            if (format != QImage::Format_Grayscale8) // PNG holds no RGB profile for grey
                picture.setColorSpace(QColorSpace::SRgb);
            // A resolution other than the one written, so the writer's copy differs.
            picture.setDotsPerMeterX(3780);
            picture.setDotsPerMeterY(3780);
            const QImage before = picture.copy();
            const qint64 key = picture.cacheKey();

            QImage back;
            ASSERT_TRUE(back.loadFromData(DataCentre::PNGRepresentationOfImage(picture), "PNG"));
            EXPECT_EQ(back.size(), picture.size());
            EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
            const int dotsPerMeter = qRound(72.0 * ratio / 0.0254);
            EXPECT_EQ(back.dotsPerMeterX(), dotsPerMeter);
            EXPECT_EQ(back.dotsPerMeterY(), dotsPerMeter);
            EXPECT_EQ(back.text(QStringLiteral("Description")), QStringLiteral("a patterned picture"));

            QImage jpeg;
            ASSERT_TRUE(jpeg.loadFromData(DataCentre::JPEGRepresentationOfImage(picture, 1.0f), "JPG"));
            EXPECT_EQ(jpeg.size(), picture.size());
            EXPECT_NEAR(jpeg.dotsPerMeterX(), dotsPerMeter, 1); // JPEG holds whole dots per inch

            // The picture kept its pixels, its resolution and its identity.
            EXPECT_EQ(picture.cacheKey(), key);
            EXPECT_EQ(picture.dotsPerMeterX(), 3780);
            EXPECT_EQ(picture, before);
        }
    }
}
