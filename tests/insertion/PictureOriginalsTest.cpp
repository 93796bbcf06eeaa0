// A photo grid's picture over the largest width is held as its original is
// written: the original, the record's size and a later save of the page all
// agree, and the original is the picture drawn at that width.
#include "InsertionTestSupport.h"

#include "htmlgen/PageGenerator.h"
#include "model/SKTGalleryGrid.h"

#include <QColorSpace>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace {

// A half-transparent picture, kept as PNG.
bool writeTransparentPicture(const QString &path, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, and the gradient is blended over
    // what is there, so the picture has to be cleared first.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    QLinearGradient g(0, 0, size.width(), 0);
    // Alpha runs from 60 at the left to 255 at the right, so a lost or flattened alpha channel
    // shows up in the comparison.
    g.setColorAt(0, QColor(200, 40, 40, 60));
    g.setColorAt(1, QColor(40, 40, 200, 255));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    // Painting has to end before the picture is saved; the painter would otherwise still be active
    // on it.
    p.end();
    return picture.save(path, "PNG");
}

// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    // Both pictures go to 32-bit ARGB without premultiplied alpha, so that a scan line can be read
    // as QRgb values. The loops run over the size of the first picture: the second must be at
    // least as large, which the caller asserts beforehand.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            largest = std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
    }
    return largest;
}

} // namespace

TEST(PictureOriginals, GridPicturesOverTheLargestWidthAreHeldAsTheirOriginalIsWritten)
{
    // `held` is the size expected once the largest width of 1000 is applied: 1500 x 1000 becomes
    // 1000 wide and 1000 * 1000 / 1500 = 666.7, rounded to 667, high. 1200 x 900 gives exactly
    // 1000 x 750, and 800 x 600 is already narrow enough to stay.
    struct Case
    {
        const char *what;
        const char *file;
        QSize size;
        QSize held;
        int noise; // JPEG's rounding; a PNG is exact
    } const cases[] = {
        {"camera photo over the width", "wide.jpg", {1500, 1000}, {1000, 667}, 6},
        {"transparent picture over the width", "wide.png", {1200, 900}, {1000, 750}, 0},
        {"photo within the width", "small.jpg", {800, 600}, {800, 600}, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        instest::Page p;
        p.doc.setTempSavePathLocal(p.temp.path() + QStringLiteral("/pw"));
        EditionSettings::shared().responsiveMode = false;
        // This limit is what the first two cases exceed and the third does not. It is set before
        // the picture is added, since the original is written during the insertion.
        EditionSettings::shared().maxImageSizeOverride = 1000;
        const QString source = p.temp.path() + u'/' + QLatin1String(c.file);
        const bool png = QString::fromLatin1(c.file).endsWith(QLatin1String(".png"));
        ASSERT_TRUE(png ? writeTransparentPicture(source, c.size)
                        : fixture::writeGradientPhoto(source, c.size, QColor(0x20, 0x50, 0x90), QColor(0xE0, 0xA0, 0x40)));

        auto grid = p.inserter.addEnlargeablePhoto_drag(QPointF(20, 20));
        ASSERT_TRUE(grid);
        p.inserter.setSelectedGalleryGrid(grid);
        // The touch point lies 10 points inside the grid's top left corner. It and the selected
        // grid are set before the pictures are handed over, as that call names neither a grid nor
        // a cell.
        p.inserter.setLastTouchPoint(grid->bounds().topLeft() + QPointF(10, 10));
        // Counting first keeps the test independent of how many records a new grid starts with;
        // the added picture is then the last one.
        const int before = grid->imageArray().size();
        p.inserter.proceedsToAddGalleryImages({source});
        ASSERT_EQ(grid->imageArray().size(), before + 1);
        const TransformViewPtr record = grid->imageArray().last();
        const QString original = record->originalImagePath();
        // The original keeps the kind of its source: a PNG is not turned into a JPEG, which would
        // lose its transparency.
        ASSERT_TRUE(original.endsWith(png ? QLatin1String("o.PNG") : QLatin1String("o.JPG"))) << original.toStdString();

        // The grid holds what its cell shows; the full picture is the original.
        EXPECT_EQ(record->fullImage().size(), c.held);
        // The picture in memory may have up to two pixels for each point of the cell's width,
        // whatever the size of the original.
        EXPECT_LE(record->image().width(), 2 * grid->cellRect(0, 0).width());
        EXPECT_EQ(QSize(record->originalWidth(), record->originalHeight()), c.held);
        EXPECT_EQ(QImageReader(original).size(), c.held);

        // The picture drawn at the largest width, as every scaled original is.
        const QImage full(source);
        // A source within the limit must come through unscaled. For a larger one the exact height,
        // such as 666.67, is passed on, and the rounding is left to the scaling function.
        const QImage expected = c.held == c.size
                                    ? full
                                    : DataCentre::imageWithImage(full, QSizeF(1000, c.size.height() * 1000.0 / c.size.width()), 1);
        const QImage written(original);
        // This has to stop the test on a mismatch, because the comparison below reads rows of both
        // pictures by the size of one.
        ASSERT_EQ(written.size(), expected.size());
        // RGB32 has no alpha, so for the JPEG cases both sides compare with alpha 255 and the
        // difference comes from the colours alone.
        EXPECT_LE(largestDifference(written, png ? expected : expected.convertToFormat(QImage::Format_RGB32)), c.noise);

        // Saving the page keeps the original at the largest width.
        PageGenerator::generateSourceCode(p.doc, p.doc.pageName(), false, true);
        EXPECT_EQ(QImageReader(original).size(), c.held);
    }
}

// Here the picture goes in as a single image and not through a grid. It is drawn 300 points wide,
// far below the limit, so the check shows that the original follows the limit and not the drawn
// size.
TEST(PictureOriginals, AnImageOriginalOverTheLargestWidthStaysThereWhenThePageIsSaved)
{
    instest::Page p;
    p.doc.setTempSavePathLocal(p.temp.path() + QStringLiteral("/pw"));
    EditionSettings::shared().responsiveMode = false;
    EditionSettings::shared().maxImageSizeOverride = 1000;
    QImage photo(1500, 1000, QImage::Format_RGB32);
    photo.fill(QColor(0x30, 0x60, 0x20));
    ImageRequest r;
    r.image = photo;
    r.imageType = QStringLiteral("JPG");
    r.pixelSize = r.displaySize = QSizeF(1500, 1000);
    r.frame = QRectF(10, 10, 300, 200);
    const SKTGraphicPtr image = p.inserter.addImageIntoArray(r);
    ASSERT_TRUE(image);
    // The insertion returns the general graphic type, so the name is read through its property and
    // not through an SKTImage accessor.
    const QString original = p.pageFolder() + u'/' + image->value(QStringLiteral("imageName")).toString() + QStringLiteral("o.JPG");
    EXPECT_EQ(QImageReader(original).size(), QSize(1000, 667));
    PageGenerator::generateSourceCode(p.doc, p.doc.pageName(), false, true);
    // The same size before and after the save: writing the page must neither bring back the 1500
    // pixel picture nor shrink the original to the drawn size.
    EXPECT_EQ(QImageReader(original).size(), QSize(1000, 667));
}

TEST(PictureOriginals, AnOriginalDrawnAtTheLargestWidthKeepsThePhotosColourProfile)
{
    instest::Page p;
    p.doc.setTempSavePathLocal(p.temp.path() + QStringLiteral("/pw"));
    EditionSettings::shared().responsiveMode = false;
    EditionSettings::shared().maxImageSizeOverride = 1000;
    for (const char *type : {"JPG", "PNG"}) {
        SCOPED_TRACE(type);
        QImage photo(1500, 1000, QImage::Format_RGB32);
        photo.fill(QColor(0xC0, 0x30, 0x20));
        // Setting the colour space attaches the profile and leaves the pixel values alone, so 0xC0
        // is still the red to expect in the file.
        photo.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        ImageRequest r;
        r.image = photo;
        r.imageType = QLatin1String(type);
        r.pixelSize = r.displaySize = QSizeF(1500, 1000);
        r.frame = QRectF(10, 10, 300, 200);
        const SKTGraphicPtr image = p.inserter.addImageIntoArray(r);
        ASSERT_TRUE(image);
        const QString original = p.pageFolder() + u'/' + image->value(QStringLiteral("imageName")).toString()
                                 + QStringLiteral("o.") + QLatin1String(type);
        const QImage written(original);
        // The size is asserted first, so the pixel read at (500, 300) below is sure to lie inside
        // the picture. The photo is one flat colour, so scaling does not alter that pixel; the
        // tolerance of 3 leaves room for JPEG's rounding.
        ASSERT_EQ(written.size(), QSize(1000, 667));
        EXPECT_EQ(written.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
        // The photo's own values, not converted.
        EXPECT_LE(std::abs(qRed(written.pixel(500, 300)) - 0xC0), 3);
    }
}
