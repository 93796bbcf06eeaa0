// Quickly written PNGs keep the pixels, resolution and texts of the picture,
// and leave out the alpha channel only when no pixel needs it.
#include <gtest/gtest.h>
#include "platform/QuickPng.h"

#include <QImage>
#include <QPainter>

namespace {

// The colour type byte of the PNG header: 2 for RGB, 6 for RGB with alpha.
int colourType(const QByteArray &png)
{
    // A PNG starts with 8 signature bytes, then the header chunk's length (4), type (4), width
    // (4), height (4) and bit depth (1). That makes 25 bytes, so the colour type is at index 25;
    // shorter data gives -1.
    return png.size() > 25 ? int(uchar(png.at(25))) : -1;
}

QImage drawnPage(QImage::Format format, const QColor &background)
{
    QImage image(123, 77, format);
    // Set before the painter starts, so the coordinates below are in units of two pixels: the page
    // is 61.5 by 38.5 units, and the line to (60, 38) ends just short of its far corner.
    image.setDevicePixelRatio(2.0);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(51, 102, 204));
    p.drawEllipse(QRectF(5.5, 3.25, 40, 30));
    p.setPen(QColor(200, 30, 30, 128));
    p.drawLine(QPointF(0, 0), QPointF(60, 38));
    p.end();
    image.setText(QStringLiteral("ZibDrawing"), QStringLiteral("0123456789abcdef"));
    return image;
}

TEST(QuickPng, OpaquePicturesLoseOnlyTheirAlphaChannel)
{
    struct Case
    {
        const char *what;
        QImage image;
        int type;
    };
    QImage holed = drawnPage(QImage::Format_ARGB32_Premultiplied, Qt::white);
    // The pixel lies clear of the ellipse, which ends near x 91 and y 67 in pixels. It alone
    // decides that the alpha channel must stay.
    holed.setPixel(100, 70, qRgba(0, 0, 0, 0));
    const Case cases[] = {
        {"a page drawn opaque on a picture with alpha", drawnPage(QImage::Format_ARGB32_Premultiplied, Qt::white), 2},
        {"straight alpha, every pixel opaque", drawnPage(QImage::Format_ARGB32, QColor(250, 240, 200)), 2},
        {"a picture without alpha", drawnPage(QImage::Format_RGB32, Qt::white), 2},
        {"three bytes a pixel", drawnPage(QImage::Format_RGB888, Qt::white), 2},
        {"one transparent pixel", holed, 6},
        {"round stock: transparent around the page", drawnPage(QImage::Format_ARGB32_Premultiplied, Qt::transparent), 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray png = quickpng::encode(c.image);
        ASSERT_FALSE(png.isEmpty());
        EXPECT_EQ(colourType(png), c.type);
        QImage back;
        ASSERT_TRUE(back.loadFromData(png, "PNG"));
        // The loaded picture may have another format than the one encoded, so both are brought to
        // ARGB32 before their pixels are compared.
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), c.image.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(back.text(QStringLiteral("ZibDrawing")), QStringLiteral("0123456789abcdef"));
        // PNG stores whole pixels per metre: 72 dpi times the ratio of 2, over 0.0254 m an inch,
        // is 5669.29, which rounds to 5669.
        EXPECT_EQ(back.dotsPerMeterX(), qRound(72.0 * 2.0 / 0.0254));
    }
    EXPECT_TRUE(quickpng::encode(QImage()).isEmpty());
}

} // namespace
