// Pictures from outside the page read for it: reduced to what is asked while
// they are decoded, upright, in 8 bits a channel, and refused at once with
// the reason when they cannot be read.
#include "model/PictureFileRead.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One file to write and what reading it must give. The sizes full and held are both counted after
// the EXIF turn. For a refused file held is not looked at, and why is looked at for nothing else.
struct ReadCase
{
    const char *name;
    // Writes the file; false when it could not.
    std::function<bool(const QString &)> write;
    // The box to reduce into with the proportions kept; QSize() asks for the whole picture.
    QSize fit;
    QSize full;     // invalid: refused
    QSize held;
    const char *why; // part of the reason when refused
};

QImage gradient(QSize size, QImage::Format format)
{
    // QImage leaves new pixels undefined; the fill below covers the whole rectangle, so none stay
    // that way.
    QImage picture(size, format);
    QPainter p(&picture);
    // The gradient runs from corner to corner, so the top left is red and the bottom right blue.
    // This lets one corner pixel tell which way up the picture is.
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    p.fillRect(picture.rect(), g);
    return picture;
}

// A JPEG stored on its side with the EXIF orientation that turns it upright
// (6: turned 90 degrees clockwise to show).
bool writeTurnedJpeg(const QString &path)
{
    QImageWriter writer(path, "jpeg");
    // The JPEG writer stores this as orientation data and leaves the pixels lying: the file holds
    // 300 × 200, and a reader that turns it shows 200 × 300.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    return writer.write(gradient(QSize(300, 200), QImage::Format_RGB32));
}

TEST(PictureFileRead, ReducedUprightEightBitOrRefusedWithTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The side that fills the box first sets the scale: 1200 × 800 in 300 × 300 is divided by 4
    // and gives 300 × 200. The turned JPEG is fitted by its upright size: 200 × 300 in 100 × 100
    // gives a width of 66.67, held as 66.
    const QList<ReadCase> cases{
        {"16-bit PNG, reduced", [](const QString &p) { return gradient(QSize(1200, 800), QImage::Format_RGBX64).save(p, "PNG"); },
         QSize(300, 300), QSize(1200, 800), QSize(300, 200), nullptr},
        {"16-bit PNG, whole", [](const QString &p) { return gradient(QSize(120, 80), QImage::Format_RGBA64).save(p, "PNG"); },
         QSize(), QSize(120, 80), QSize(120, 80), nullptr},
        {"JPEG, reduced", [](const QString &p) { return gradient(QSize(4000, 3000), QImage::Format_RGB32).save(p, "JPG"); },
         QSize(400, 400), QSize(4000, 3000), QSize(400, 300), nullptr},
        {"JPEG, smaller than asked", [](const QString &p) { return gradient(QSize(200, 100), QImage::Format_RGB32).save(p, "JPG"); },
         QSize(400, 400), QSize(200, 100), QSize(200, 100), nullptr},
        {"JPEG stored turned", writeTurnedJpeg, QSize(100, 100), QSize(200, 300), QSize(66, 100), nullptr},
        {"more pixels than a page takes",
         [](const QString &p) {
             // One bit a pixel keeps 121 million pixels to about 15 MB of memory while the pixel
             // count stays far too large.
             QImage mono(11000, 11000, QImage::Format_Mono);
             mono.fill(0);
             return mono.save(p, "PNG");
         },
         QSize(500, 500), QSize(), QSize(), "11000 × 11000 pixels"},
        {"a JPEG header and nothing else",
         [](const QString &p) {
             QFile f(p);
             // The file is closed, and so written out, when f goes out of scope, before the test
             // reads the path.
             return f.open(QIODevice::WriteOnly) && f.write(QByteArray::fromHex("ffd8ffe000104a464946000101")) > 0;
         },
         QSize(500, 500), QSize(), QSize(), ""},
        {"no picture at all",
         [](const QString &p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write("shopping list") > 0;
         },
         QSize(500, 500), QSize(), QSize(), ""},
    };
    int n = 0;
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The name has no suffix, so the format must be found from the content; the savers above
        // name theirs for the same reason.
        const QString path = dir.filePath(QStringLiteral("picture%1").arg(++n));
        ASSERT_TRUE(c.write(path));
        QString error;
        // Asking for the size alone must agree with the full read below, also on which files are
        // refused.
        EXPECT_EQ(picturefile::sizeOf(path, &error), c.full) << error.toStdString();
        const picturefile::Read read = picturefile::read(path, c.fit);
        if (!c.full.isValid()) {
            EXPECT_TRUE(read.picture.isNull());
            EXPECT_FALSE(read.error.isEmpty()) << "refused without a reason";
            EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.why))) << read.error.toStdString();
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_FALSE(read.picture.isNull()) << read.error.toStdString();
        EXPECT_EQ(read.fullSize, c.full);
        EXPECT_EQ(read.picture.size(), c.held);
        // A picture smaller than its box is not enlarged: 200 × 100 in 400 × 400 stays as it is
        // and does not count as reduced.
        EXPECT_EQ(read.reduced, c.held != c.full);
        // The 16-bit sources have 64 bits a pixel, so at most 32 shows they were brought down to 8
        // bits a channel.
        EXPECT_LE(read.picture.depth(), 32);
        // Upright: the red corner (the stored top-left) where it is shown,
        // at the top right of the turned one.
        const bool turned = c.full == QSize(200, 300);
        // One pixel in from the edge: x is 64 in the turned picture of width 66. Left unturned,
        // the top right would lie about 0.69 along the gradient and be more blue than red.
        const QColor corner = read.picture.pixelColor(turned ? read.picture.width() - 2 : 1, 1);
        EXPECT_GT(corner.red(), corner.blue()) << corner.name().toStdString();
    }
}

TEST(PictureFileRead, HeldForIsWhatIsDrawnAtMostAScreensWorth)
{
    EXPECT_EQ(picturefile::heldFor(QSizeF(600, 450)), QSize(600, 450));
    // Parts of a pixel round up, so the held picture is never smaller than what is drawn: 400.2
    // becomes 401, not 400.
    EXPECT_EQ(picturefile::heldFor(QSizeF(400.2, 299.5)), QSize(401, 300));
    // The longer side is cut to the limit and the other follows in proportion, here 2 to 1.
    EXPECT_EQ(picturefile::heldFor(QSizeF(10000, 5000)), QSize(picturefile::kHeldSideAtMost, picturefile::kHeldSideAtMost / 2));
    EXPECT_TRUE(picturefile::heldFor(QSizeF()).isEmpty());
}

} // namespace

// A half-transparent picture stays half transparent however deep its file
// and whether it is reduced or read whole.
TEST(PictureFileRead, HalfTransparentPixelsStayHalfTransparent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        QImage::Format format;
        QSize fit;
    } cases[] = {
        {"8-bit, reduced", QImage::Format_ARGB32, QSize(150, 100)},
        {"8-bit, whole", QImage::Format_ARGB32, QSize()},
        {"16-bit, reduced", QImage::Format_RGBA64, QSize(150, 100)},
        {"16-bit, whole", QImage::Format_RGBA64, QSize()},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 600 × 400 has the proportions of the 150 × 100 box, so the reduced picture fills it
        // exactly and its size can be compared with fit itself.
        QImage picture(600, 400, c.format);
        picture.fill(QColor(255, 0, 0, 128));
        const QString path = dir.filePath(QStringLiteral("half%1.png").arg(++n));
        ASSERT_TRUE(picture.save(path, "PNG"));
        const picturefile::Read read = picturefile::read(path, c.fit);
        ASSERT_FALSE(read.picture.isNull()) << read.error.toStdString();
        EXPECT_EQ(read.picture.size(), c.fit.isValid() ? c.fit : picture.size());
        const QColor middle = read.picture.pixelColor(read.picture.width() / 2, read.picture.height() / 2);
        EXPECT_NEAR(middle.alpha(), 128, 2);
        // Red multiplied by its alpha and not divided again would read about 128 here, so this
        // also catches a mix-up of premultiplied and plain pixels.
        EXPECT_NEAR(middle.red(), 255, 2);
    }
}
