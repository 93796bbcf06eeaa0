/*
 * Checks DataCentre's picture helpers: size arithmetic, JPEG and PNG encoding, turning, cropping,
 * scaling, tinting and rotation transforms. Several tests share one generated picture whose red
 * corner on blue shows, from a few sampled pixels, where the content went. Tables of cases set the
 * input beside the expected size, colours or resolution, often at device pixel ratios 1 and 2 to
 * keep points and pixels apart. Two tests also have Python's PIL read the encoded files, so that
 * Qt does not merely confirm its own output.
 */
#include <gtest/gtest.h>
#include "edition/DataCentre.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <cmath>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

namespace {

// A 100 x 50 point image: blue with a red 10 x 10 square at its top-left
// corner, so turns and crops can be told apart.
QImage markedImage(qreal ratio = 1.0)
{
    QImage image(qRound(100 * ratio), qRound(50 * ratio), QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter opens, because QPainter uses the ratio to map points to
    // pixels. At ratio 2 the 10 x 10 square then covers 20 x 20 pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::blue);
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, 10, 10), Qt::red);
    p.end();
    return image;
}

// Colour of a pixel at a point position of an image.
QColor at(const QImage &image, qreal x, qreal y)
{
    // Scaling the position lets one table of points serve both ratios: (3, 97) reads pixel (3, 97)
    // at ratio 1 and (6, 194) at ratio 2.
    const qreal r = image.devicePixelRatio();
    return image.pixelColor(qRound(x * r), qRound(y * r));
}

bool isRed(const QColor &c) { return c.red() > 200 && c.green() < 50 && c.blue() < 50 && c.alpha() == 255; }
bool isBlue(const QColor &c) { return c.blue() > 200 && c.red() < 50 && c.green() < 50 && c.alpha() == 255; }

// What an independent decoder (PIL) reads from image files:
// {"path": {"w":..,"h":..,"format":..,"dpi":[x,y],"q":sum of quantisation}}
QJsonObject decodeWithPil(const QStringList &paths)
{
    // Image.open is lazy, so load() forces a full decode and makes damaged data fail. In the JPEG
    // tables larger entries mean coarser steps, so a higher sum stands for lower quality.
    const QString script = QStringLiteral(
        "import sys, json\n"
        "from PIL import Image\n"
        "out = {}\n"
        "for p in sys.argv[1:]:\n"
        "    im = Image.open(p); im.load()\n"
        "    q = sum(sum(t) for t in getattr(im, 'quantization', {}).values()) if im.format == 'JPEG' else 0\n"
        "    out[p] = {'w': im.size[0], 'h': im.size[1], 'format': im.format,\n"
        "              'dpi': list(im.info.get('dpi', (0, 0))), 'q': q}\n"
        "print(json.dumps(out))\n");
    const auto result = testsupport::run(testsupport::systemPython(), QStringList{"-c", script} + paths);
    // An ASSERT cannot stand in a function that returns a value. If the script fails, the object
    // comes back empty and the callers' lookups fail too.
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return QJsonDocument::fromJson(result.out).object();
}

} // namespace

// The first function fits the longer side to n, the second fits the width to n. Both scale the
// other side in proportion and drop the fraction: for 3 x 2 and n = 2 the height is 2 * 2 / 3 =
// 1.33, which becomes 1.
TEST(DataCentreImage, ProportionalSizes)
{
    struct Case
    {
        QSizeF size;
        int n;
        QSize longerSide;
        QSize matchWidth;
    };
    // A size of 0 x 0 counts as 1 x 1 and gives a square. The last row's 30000 * 30000 = 900000000
    // still fits a 32-bit int.
    const QList<Case> cases = {
        {{200, 100}, 50, {50, 25}, {50, 25}},
        {{100, 200}, 50, {25, 50}, {50, 100}},
        {{0, 0}, 50, {50, 50}, {50, 50}},
        {{300, 200}, 150, {150, 100}, {150, 100}},
        {{3, 2}, 2, {2, 1}, {2, 1}},
        {{100.9, 50.9}, 10, {10, 5}, {10, 5}},   // sides truncate first
        {{0.5, 100}, 100, {1, 100}, {100, 10000}}, // a side below 1 counts as 1
        {{100, 100}, 40, {40, 40}, {40, 40}},
        {{1, 30000}, 30000, {1, 30000}, {30000, 900000000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " n=" << c.n);
        EXPECT_EQ(DataCentre::returnNewSize(c.size, c.n), c.longerSide);
        EXPECT_EQ(DataCentre::returnNewSizeMatchWidthRegardlessOfHeight(c.size, c.n), c.matchWidth);
    }
}

// Factors strictly between 0 and 1 become a percentage, so 0.25 gives 25. The other values tried
// here, 0, 1, 2.5, -1 and NaN, give 100.
TEST(DataCentreImage, JpegQualityRule)
{
    // 1.0 is the best quality, never Qt's default of 75.
    EXPECT_EQ(DataCentre::jpegQualityForFactor(0.0f), 100);
    EXPECT_EQ(DataCentre::jpegQualityForFactor(1.0f), 100);
    EXPECT_EQ(DataCentre::jpegQualityForFactor(2.5f), 100);
    EXPECT_EQ(DataCentre::jpegQualityForFactor(-1.0f), 100);
    EXPECT_EQ(DataCentre::jpegQualityForFactor(std::nanf("")), 100);
    EXPECT_EQ(DataCentre::jpegQualityForFactor(0.5f), 50);
    EXPECT_EQ(DataCentre::jpegQualityForFactor(0.25f), 25);
    // A factor of 0 and one of 1 give the same bytes, and those are the
    // bytes of quality 100.
    const QImage image = markedImage();
    EXPECT_EQ(DataCentre::JPEGRepresentationOfImage(image, 0.0f), DataCentre::JPEGRepresentationOfImage(image, 1.0f));
    {
        QByteArray best;
        QBuffer buffer(&best);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        QImage marked = image;
        // The resolution is stored in the JPEG header, so it must match for a byte comparison to
        // hold. 72 dots per inch over 0.0254 m per inch is 2834.6, rounded to 2835 dots per metre.
        marked.setDotsPerMeterX(qRound(72.0 / 0.0254));
        marked.setDotsPerMeterY(qRound(72.0 / 0.0254));
        ASSERT_TRUE(writer.write(marked));
        EXPECT_EQ(DataCentre::JPEGRepresentationOfImage(image, 1.0f), best);
        // A lower quality must change the bytes; the equality above would also pass if the factor
        // were ignored.
        EXPECT_NE(DataCentre::JPEGRepresentationOfImage(image, 0.75f), best);
    }
    EXPECT_TRUE(DataCentre::JPEGRepresentationOfImage(QImage(), 1.0f).isEmpty());
    EXPECT_TRUE(DataCentre::PNGRepresentationOfImage(QImage()).isEmpty());
}

TEST(DataCentreImage, EncodedImagesOpenInAnIndependentDecoder)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        QString file;
        QByteArray bytes;
        QString format;
        int w, h;
        double dpi;
    };
    const QImage plain = markedImage(1.0);
    // Twice the pixels for the same 100 x 50 points, so its files must carry 72 * 2 = 144 dots per
    // inch to keep the printed size.
    const QImage retina = markedImage(2.0);
    const QList<Case> cases = {
        {"plain.png", DataCentre::PNGRepresentationOfImage(plain), "PNG", 100, 50, 72},
        {"plain@2x.png", DataCentre::PNGRepresentationOfImage(retina), "PNG", 200, 100, 144},
        {"plain.jpg", DataCentre::JPEGRepresentationOfImage(plain, 1.0f), "JPEG", 100, 50, 72},
        {"plain@2x.jpg", DataCentre::JPEGRepresentationOfImage(retina, 1.0f), "JPEG", 200, 100, 144},
        {"half.jpg", DataCentre::JPEGRepresentationOfImage(plain, 0.5f), "JPEG", 100, 50, 72},
        {"fine.jpg", DataCentre::JPEGRepresentationOfImage(plain, 0.95f), "JPEG", 100, 50, 72},
    };
    QStringList paths;
    for (const Case &c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.file.toStdString();
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(c.file), c.bytes));
        paths << dir.filePath(c.file);
    }
    const QJsonObject decoded = decodeWithPil(paths);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QJsonObject info = decoded.value(dir.filePath(c.file)).toObject();
        EXPECT_EQ(info.value("format").toString(), c.format);
        EXPECT_EQ(info.value("w").toInt(), c.w);
        EXPECT_EQ(info.value("h").toInt(), c.h);
        // PNG stores whole dots per metre, so the value does not come back exactly: 2835 * 0.0254
        // is 72.009. The tolerance covers this rounding.
        EXPECT_NEAR(info.value("dpi").toArray().at(0).toDouble(), c.dpi, 0.1);
        EXPECT_NEAR(info.value("dpi").toArray().at(1).toDouble(), c.dpi, 0.1);
    }
    // 1.0 is the finest quantisation; 0.95 is coarser, 0.5 coarser still.
    const auto quant = [&](const QString &f) { return decoded.value(dir.filePath(f)).toObject().value("q").toInt(); };
    EXPECT_GT(quant("half.jpg"), quant("fine.jpg"));
    EXPECT_GT(quant("fine.jpg"), quant("plain.jpg"));

    // The PNG keeps the pixels exactly.
    QImage back;
    ASSERT_TRUE(back.loadFromData(DataCentre::PNGRepresentationOfImage(plain), "PNG"));
    EXPECT_TRUE(isRed(back.pixelColor(5, 5)));
    EXPECT_TRUE(isBlue(back.pixelColor(50, 25)));
}

// Quarter and half turns get a canvas of exactly the turned size. The other angles here, 0 and 360
// included, get a square whose side is the longer edge plus 20 points; the picture's diagonal of
// about 111.8 fits into those 120.
TEST(DataCentreImage, RotationCanvasAndPlacement)
{
    struct Case
    {
        float degrees;
        QSize points;
        // Where the red top-left corner ends up (points), or none to check.
        QPointF red;
        QPointF blue;
    };
    const QPointF none(-1, -1);
    // At 90 degrees a point (x, y) moves to (y, 100 - x), so red ends up at x 0 to 10 and y 90 to
    // 100, around the sample (3, 97). At 0 degrees the margins are 10 and 35, so red spans (10,
    // 35) to (20, 45), around (13, 38).
    const QList<Case> cases = {
        {90, {50, 100}, {3, 97}, {47, 3}},   // counter-clockwise: top-left goes to bottom-left
        {-90, {50, 100}, {47, 3}, {3, 97}},  // clockwise: top-left goes to top-right
        {270, {50, 100}, {47, 3}, {3, 97}},
        {-270, {50, 100}, {3, 97}, {47, 3}},
        {450, {50, 100}, {3, 97}, {47, 3}},
        {-450, {50, 100}, {47, 3}, {3, 97}},
        {180, {100, 50}, {97, 47}, {3, 3}},
        {-180, {100, 50}, {97, 47}, {3, 3}},
        {0, {120, 120}, {13, 38}, {60, 60}}, // centred on a square of 100 + 20
        {360, {120, 120}, {13, 38}, {60, 60}},
        {45, {120, 120}, none, {60, 60}},
        {-30, {120, 120}, none, {60, 60}},
    };
    for (qreal ratio : {1.0, 2.0}) {
        const QImage source = markedImage(ratio);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.degrees << " degrees at ratio " << ratio);
            const QImage turned = DataCentre::rotateImage(source, c.degrees);
            EXPECT_EQ(turned.deviceIndependentSize().toSize(), c.points);
            EXPECT_EQ(turned.size(), c.points * ratio);
            EXPECT_EQ(turned.devicePixelRatio(), ratio);
            if (c.red != none) {
                EXPECT_TRUE(isRed(at(turned, c.red.x(), c.red.y())));
            }
            EXPECT_TRUE(isBlue(at(turned, c.blue.x(), c.blue.y())));
            // The margin around an unaligned turn stays transparent.
            if (c.points == QSize(120, 120)) {
                EXPECT_EQ(at(turned, 1, 1).alpha(), 0);
            }
        }
    }
}

// The target's size sets the canvas, and its origin shifts the drawing inside that canvas. In the
// last row a 10 x 10 canvas is drawn from (5, 5) on, so the sample at (1, 1) stays transparent.
TEST(DataCentreImage, CropTakesTheSourceRectangleAtTheTargetSize)
{
    struct Case
    {
        QRectF source;
        QRectF target;
        QSize points;
        bool redAtOrigin;
        bool blueAtOrigin;
    };
    const QList<Case> cases = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {10, 10}, true, false},
        {{0, 0, 10, 10}, {0, 0, 40, 40}, {40, 40}, true, false}, // stretched
        {{50, 0, 50, 25}, {0, 0, 50, 25}, {50, 25}, false, true},
        {{0, 0, 100, 50}, {0, 0, 50, 25}, {50, 25}, true, false}, // shrunk
        {{0, 0, 20, 20}, {5, 5, 10, 10}, {10, 10}, false, false},  // drawn at an offset
    };
    for (qreal ratio : {1.0, 2.0}) {
        const QImage source = markedImage(ratio);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "source " << c.source.width() << "x" << c.source.height()
                                            << " target " << c.target.width() << " ratio " << ratio);
            const QImage cropped = DataCentre::cropImage(source, c.source, c.target);
            EXPECT_EQ(cropped.deviceIndependentSize().toSize(), c.points);
            EXPECT_EQ(cropped.size(), c.points * ratio);
            const QColor origin = at(cropped, 1, 1);
            EXPECT_EQ(isRed(origin), c.redAtOrigin);
            EXPECT_EQ(isBlue(origin), c.blueAtOrigin);
            if (!c.redAtOrigin && !c.blueAtOrigin) {
                EXPECT_EQ(origin.alpha(), 0);
            }
        }
    }
    // The whole image, stretched: the red corner covers a fifth of the width.
    const QImage whole = DataCentre::cropImage(markedImage(), QRectF(0, 0, 100, 50), QRectF(0, 0, 200, 100));
    // Stretching by 200 / 100 = 2 moves the red edge from 10 to 20. The samples sit two pixels to
    // either side, clear of the blending at the edge.
    EXPECT_TRUE(isRed(whole.pixelColor(18, 18)));
    EXPECT_TRUE(isBlue(whole.pixelColor(22, 22)));
    EXPECT_TRUE(DataCentre::cropImage(markedImage(), QRectF(0, 0, 10, 10), QRectF()).isNull());
}

// The requested size is in pixels, and the ratio then sets the size in points: 400 x 300 at ratio
// 2 keeps its pixels and measures 200 x 150 points.
TEST(DataCentreImage, ScalingIsAPureFunctionOfThePixelRatio)
{
    struct Case
    {
        QSizeF requested;
        qreal ratio;
        QSize pixels;
        QSizeF points;
    };
    // With a side of 0 the image's own 100 x 50 points are multiplied by the ratio, so at 2 they
    // give 200 x 100 pixels. In the 20 x 10 row red shrinks to 2 x 2 pixels, which still includes
    // the sample (1, 1).
    const QList<Case> cases = {
        {{400, 300}, 1.0, {400, 300}, {400, 300}},
        {{400, 300}, 2.0, {400, 300}, {200, 150}},
        {{400, 300}, 2.7, {400, 300}, {200, 150}}, // whole part of the ratio
        {{400, 300}, 0.5, {400, 300}, {400, 300}}, // never below 1
        {{0, 300}, 1.0, {100, 50}, {100, 50}},     // a side of 0: the image's own size
        {{400, 0}, 2.0, {200, 100}, {100, 50}},
        {{20, 10}, 1.0, {20, 10}, {20, 10}},
        {{401, 301}, 2.0, {401, 301}, {200.5, 150.5}},
    };
    const QImage source = markedImage();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.width() << "x" << c.requested.height() << " @" << c.ratio);
        const QImage scaled = DataCentre::imageWithImage(source, c.requested, c.ratio);
        EXPECT_EQ(scaled.size(), c.pixels);
        EXPECT_EQ(scaled.deviceIndependentSize(), c.points);
        // The content is stretched over the whole new image.
        EXPECT_TRUE(isRed(scaled.pixelColor(1, 1)));
        // Near the far corner, this would not be blue if the picture had been drawn at its own
        // size on a larger canvas.
        EXPECT_TRUE(isBlue(scaled.pixelColor(scaled.width() - 2, scaled.height() - 2)));
    }
    // The caller's image keeps its size.
    EXPECT_EQ(source.size(), QSize(100, 50));
    // A null source gives a null image, whereas an undrawable size, tried next, gives a
    // placeholder.
    EXPECT_TRUE(DataCentre::imageWithImage(QImage(), QSizeF(10, 10), 1.0).isNull());
    // A size that cannot be drawn gives the transparent placeholder.
    for (const QSizeF &bad : {QSizeF(-10, 10), QSizeF(1e9, 1e9)}) {
        const QImage placeholder = DataCentre::imageWithImage(source, bad, 1.0);
        ASSERT_FALSE(placeholder.isNull());
        EXPECT_EQ(placeholder.pixelColor(0, 0).alpha(), 0);
    }
}

TEST(DataCentreImage, GeometryResultsOpenInAnIndependentDecoder)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        // The name is also data: "@2x" in it makes the check below expect 144 dpi instead of 72.
        QString file;
        QImage image;
        QSize pixels;
    };
    const QImage plain = markedImage();
    const QImage retina = markedImage(2.0);
    const QList<Case> cases = {
        {"rot90.png", DataCentre::rotateImage(plain, 90), {50, 100}},
        {"rot90@2x.png", DataCentre::rotateImage(retina, 90), {100, 200}},
        {"rot45.png", DataCentre::rotateImage(plain, 45), {120, 120}},
        {"rot180@2x.png", DataCentre::rotateImage(retina, 180), {200, 100}},
        {"crop.png", DataCentre::cropImage(plain, QRectF(10, 10, 30, 20), QRectF(0, 0, 30, 20)), {30, 20}},
        {"crop@2x.png", DataCentre::cropImage(retina, QRectF(10, 10, 30, 20), QRectF(0, 0, 30, 20)), {60, 40}},
        {"scale.png", DataCentre::imageWithImage(plain, QSizeF(400, 300), 1.0), {400, 300}},
        {"scale@2x.png", DataCentre::imageWithImage(plain, QSizeF(400, 300), 2.0), {400, 300}},
    };
    QStringList paths;
    for (const Case &c : cases) {
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(c.file), DataCentre::PNGRepresentationOfImage(c.image)));
        paths << dir.filePath(c.file);
    }
    const QJsonObject decoded = decodeWithPil(paths);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QJsonObject info = decoded.value(dir.filePath(c.file)).toObject();
        EXPECT_EQ(info.value("w").toInt(), c.pixels.width());
        EXPECT_EQ(info.value("h").toInt(), c.pixels.height());
        // Retina results record twice the standard resolution.
        const double dpi = c.file.contains("@2x") ? 144 : 72;
        EXPECT_NEAR(info.value("dpi").toArray().at(0).toDouble(), dpi, 0.1);
    }
}

TEST(DataCentreImage, TintKeepsTransparency)
{
    // Three zones side by side: opaque red up to x = 10, half-transparent blue up to 15, and
    // nothing from there to 20.
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 10, 10), Qt::red);
    p.fillRect(QRect(10, 0, 5, 10), QColor(0, 0, 255, 128));
    p.end();

    const QImage tinted = DataCentre::imageTintedWithColor(image, QColor(0, 255, 0));
    EXPECT_EQ(tinted.size(), image.size());
    EXPECT_EQ(tinted.pixelColor(5, 5), QColor(0, 255, 0));
    const QColor half = tinted.pixelColor(12, 5);
    // Premultiplied storage rounds the channels, so alpha may be off by 1 and green may fall just
    // short of 255.
    EXPECT_NEAR(half.alpha(), 128, 1);
    EXPECT_EQ(half.red(), 0);
    EXPECT_GT(half.green(), 250);
    EXPECT_EQ(tinted.pixelColor(17, 5).alpha(), 0);
    // The given image is not changed; an invalid colour changes nothing.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(DataCentre::imageTintedWithColor(image, QColor()), image);

    // A retina image is tinted over its whole extent.
    QImage retina(40, 20, QImage::Format_ARGB32_Premultiplied);
    retina.setDevicePixelRatio(2.0);
    retina.fill(Qt::red);
    const QImage tintedRetina = DataCentre::imageTintedWithColor(retina, QColor(0, 255, 0));
    EXPECT_EQ(tintedRetina.pixelColor(39, 19), QColor(0, 255, 0));
    EXPECT_EQ(tintedRetina.devicePixelRatio(), 2.0);
}

// Here a positive angle turns clockwise on screen, because y grows downwards: 90 degrees about
// (50, 50) takes (100, 50), right of the centre, to (50, 100), below it. rotateImage turns the
// other way for the same sign.
TEST(DataCentreImage, RotationAboutAPoint)
{
    struct Case
    {
        QPointF centre;
        double degrees;
        QTransform base;
        QPointF in;
        QPointF out;
    };
    // The rows with a base transform tell the two orders apart. Rotating first sends (100, 50) to
    // (50, 100), and the shift by 10 makes it (60, 100); shifting first would give (50, 110).
    const QList<Case> cases = {
        {{50, 50}, 90, QTransform(), {100, 50}, {50, 100}},
        {{50, 50}, 90, QTransform(), {50, 50}, {50, 50}},
        {{50, 50}, 180, QTransform(), {0, 0}, {100, 100}},
        {{50, 50}, -90, QTransform(), {100, 50}, {50, 0}},
        {{10, 20}, 0, QTransform(), {3, 4}, {3, 4}},
        {{50, 50}, 360, QTransform(), {70, 20}, {70, 20}},
        // The rotation is appended: it applies before the given transform.
        {{50, 50}, 90, QTransform::fromTranslate(10, 0), {100, 50}, {60, 100}},
        {{50, 50}, 90, QTransform::fromScale(2, 2), {100, 50}, {100, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " about " << c.centre.x() << "," << c.centre.y());
        const QPointF got = DataCentre::transformRotatingAroundPoint(c.centre, c.degrees, c.base).map(c.in);
        EXPECT_NEAR(got.x(), c.out.x(), 1e-9);
        EXPECT_NEAR(got.y(), c.out.y(), 1e-9);
    }
}
