// JPEG files read for the page give what Qt's own reader gives (pixels,
// format, texts, resolution, colour space, orientation), whether decoded
// straight or handed to that reader, on the main thread and on a worker
// thread, which keeps its decode room for the next photo; the JPEG copies
// the page writes are the very bytes Qt's own writer writes.
#include "model/PictureFileRead.h"
#include "model/RetinaCopy.h"
#include "platform/QuickJpeg.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <thread>

#include <jpeglib.h>

namespace {

// Smooth colour with fine noise, as a camera photo has.
QImage photoLike(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    // Painted in 32-bit RGB whatever `format` asks for, as the noise loop reads and writes each
    // row as QRgb values; the conversion comes last.
    QImage picture(size, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(200, 40, 30));
    g.setColorAt(1, QColor(20, 90, 220));
    p.fillRect(picture.rect(), g);
    p.end();
    // The seed is fixed, so two calls with the same size and format give the same pixels. The
    // tests build a picture more than once and rely on that.
    QRandomGenerator noise(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // bounded(24) gives 0 to 23, so d runs from -12 to 11. Green moves against red and
            // blue, which varies the colour as well as the brightness, and qBound stops a channel
            // from wrapping: a red of 5 with d = -12 becomes 0, not -7.
            const int d = int(noise.bounded(24)) - 12;
            row[x] = qRgb(qBound(0, qRed(row[x]) + d, 255), qBound(0, qGreen(row[x]) - d, 255),
                          qBound(0, qBlue(row[x]) + d / 2, 255));
        }
    }
    return picture.convertToFormat(format);
}

// Gives the JPEG file Qt's writer makes of `picture`, or an empty array when the write fails;
// callers that need a file assert that it is not empty. `setUp` runs after the default quality is
// set, so it can replace the 92 as well as add a transformation or progressive scans.
QByteArray written(const QImage &picture, std::function<void(QImageWriter &)> setUp = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    if (setUp)
        setUp(writer);
    return writer.write(picture) ? bytes : QByteArray();
}

// A CMYK JPEG, which Qt's reader turns into RGB itself.
QByteArray cmykJpeg(QSize size)
{
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on a fatal error, so no failure is returned to
    // the caller from here.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    // The library allocates the output itself and may move it as it grows. `out` and `outSize`
    // hold the final values only after jpeg_finish_compress, and the block stays ours to free.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // The defaults are chosen from in_color_space, so that must be set first; for CMYK input the
    // file stays CMYK with four components.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(size.width()) * 4);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The first two inks ramp across and down while the others stay constant, so a swapped
            // channel or axis would show. At width 800 the last column gets 799 * 255 / 800 = 254,
            // which fits a sample.
            row[size_t(x) * 4 + 0] = JSAMPLE(x * 255 / size.width());
            row[size_t(x) * 4 + 1] = JSAMPLE(y * 255 / size.height());
            row[size_t(x) * 4 + 2] = 60;
            row[size_t(x) * 4 + 3] = 20;
        }
        JSAMPROW r = row.data();
        // One row goes in at a time from the same buffer. Exactly image_height rows must be
        // written before jpeg_finish_compress, which treats too few as an error.
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied before the library's block is freed; jpeg_destroy_compress does not
    // release that block.
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
    free(out);
    return bytes;
}

// One JPEG and the box it is read into. `bytes` is a function, so a picture is generated only when
// its case runs, and an invalid `fit` asks for the whole picture.
struct JpegCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    QSize fit;
};

// What Qt's reader gives for the same read.
QImage readByQt(const QByteArray &bytes, const QSize &fit)
{
    // QBuffer takes a pointer to a modifiable array, hence the copy of the const argument.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // The quarter turn is one bit of the transformation flags, so this test also holds for three
    // quarters and for mirrored quarter turns, but not for a half turn, which leaves width and
    // height in place.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    // The box is compared with the upright size, as the user sees the picture. A picture that
    // already fits is not enlarged.
    if (fit.isValid() && !fit.isEmpty() && (upright.width() > fit.width() || upright.height() > fit.height())) {
        // The reader scales before it turns, so the size goes back to the stored orientation.
        // Stored 1500 by 1000 with a quarter turn is 1000 by 1500 upright; in a 300 by 300 box
        // that makes 200 by 300, and 300 by 200 is what the reader is given. expandedTo keeps a
        // very thin picture from getting a side of 0.
        const QSize held = upright.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(turned ? held.transposed() : held);
    }
    return reader.read();
}

// Compares everything a read hands on. An ASSERT in here leaves only this function, so the calling
// test goes on to its next comparison.
void expectSameAsQt(const QImage &ours, const QImage &qt)
{
    // A file Qt cannot read must fail in our reader too; two null pictures count as the same and
    // there is nothing more to compare.
    ASSERT_EQ(ours.isNull(), qt.isNull());
    if (qt.isNull())
        return;
    EXPECT_EQ(ours.size(), qt.size());
    EXPECT_EQ(ours.format(), qt.format());
    EXPECT_TRUE(ours == qt) << "the pixels differ";
    // Comparing two QImages does not cover texts or resolution, so those get checks of their own.
    EXPECT_EQ(ours.textKeys(), qt.textKeys());
    for (const QString &key : qt.textKeys())
        EXPECT_EQ(ours.text(key), qt.text(key)) << key.toStdString();
    EXPECT_EQ(ours.dotsPerMeterX(), qt.dotsPerMeterX());
    EXPECT_EQ(ours.dotsPerMeterY(), qt.dotsPerMeterY());
    EXPECT_EQ(ours.colorSpace(), qt.colorSpace());
}

const QList<JpegCase> &jpegCases()
{
    // Built on the first call and kept. The sizes pick the decode scale, which JPEG offers in
    // eighths: 2000 by 1500 for 600 by 450 needs 3/8 (750 wide), as 2/8 gives only 500, while a
    // 500 by 400 box holds 500 by 375, exactly 1/4, with no smoothing left to do.
    static const QList<JpegCase> cases{
        {"camera-like, decoded at 3/8 and smoothed", [] { return written(photoLike(QSize(2000, 1500))); }, QSize(600, 450)},
        {"decoded at 1/4, the size asked", [] { return written(photoLike(QSize(2000, 1500))); }, QSize(500, 400)},
        {"odd size, decoded at 1/8 and smoothed", [] { return written(photoLike(QSize(1999, 1333))); }, QSize(101, 101)},
        {"whole", [] { return written(photoLike(QSize(640, 480))); }, QSize()},
        {"progressive", [] { return written(photoLike(QSize(1600, 1200)), [](QImageWriter &w) { w.setProgressiveScanWrite(true); }); },
         QSize(700, 700)},
        {"grey", [] { return written(photoLike(QSize(1200, 900), QImage::Format_Grayscale8)); }, QSize(500, 500)},
        {"texts, resolution and colour profile",
         [] {
             QImage p = photoLike(QSize(1200, 900));
             p.setText(QStringLiteral("Description"), QStringLiteral("harbour at dusk"));
             p.setText(QStringLiteral("Author"), QStringLiteral("A. Photographer"));
             p.setDotsPerMeterX(11811);
             p.setDotsPerMeterY(11811);
             p.setColorSpace(QColorSpace::AdobeRgb);
             return written(p);
         },
         QSize(400, 400)},
        {"stored turned a quarter",
         [] { return written(photoLike(QSize(1500, 1000)), [](QImageWriter &w) { w.setTransformation(QImageIOHandler::TransformationRotate90); }); },
         QSize(300, 300)},
        {"stored turned three quarters",
         [] { return written(photoLike(QSize(1500, 1000)), [](QImageWriter &w) { w.setTransformation(QImageIOHandler::TransformationRotate270); }); },
         QSize(300, 300)},
        {"stored mirrored and turned",
         [] { return written(photoLike(QSize(1500, 1000)), [](QImageWriter &w) { w.setTransformation(QImageIOHandler::TransformationMirrorAndRotate90); }); },
         QSize(300, 300)},
        {"stored upside down", [] { return written(photoLike(QSize(1500, 1000)), [](QImageWriter &w) { w.setTransformation(QImageIOHandler::TransformationRotate180); }); },
         QSize(300, 300)},
        {"CMYK", [] { return cmykJpeg(QSize(800, 600)); }, QSize(200, 200)},
        {"cut short", [] { const QByteArray b = written(photoLike(QSize(1200, 900))); return b.left(b.size() * 2 / 3); },
         QSize(300, 300)},
        {"damaged inside",
         [] {
             // The run of 0xFF bytes starts halfway through the file, so it lands in the
             // compressed picture data and leaves the headers readable. Whatever Qt makes of the
             // damage is the expected result.
             QByteArray b = written(photoLike(QSize(1200, 900)));
             for (qsizetype i = b.size() / 2; i < b.size() / 2 + 400; ++i)
                 b[i] = char(0xFF);
             return b;
         },
         QSize(300, 300)},
    };
    return cases;
}

// Each case is decoded once by Qt and that result is held against three reads of ours: by path,
// from a device and by path on a worker thread.
TEST(PictureFileJpeg, ReadsAsQtsReaderOnTheMainThreadAndOnAWorker)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const JpegCase &c : jpegCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.bytes();
        ASSERT_FALSE(bytes.isEmpty());
        const QImage qt = readByQt(bytes, c.fit);
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(++n));
        {
            // The inner block closes the file, so all bytes are on disk before it is read by its
            // path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        // From a file and from bytes behind others in a device.
        expectSameAsQt(picturefile::read(path, c.fit).picture, qt);
        // The read has to start at the device's current position: a reader that went back to the
        // start would meet 37 bytes of 'x' instead of a JPEG header.
        QByteArray padded = QByteArray(37, 'x') + bytes;
        QBuffer buffer(&padded);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(37);
        expectSameAsQt(picturefile::read(&buffer, c.fit).picture, qt);
        QImage onWorker;
        // Joined at once, so `onWorker` is complete before it is compared and the references
        // captured by the lambda stay valid.
        std::thread([&] { onWorker = picturefile::read(path, c.fit).picture; }).join();
        expectSameAsQt(onWorker, qt);
    }
}

TEST(PictureFileJpeg, AWorkerDecodesPhotoAfterPhotoInTheSameRoom)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("camera.jpg"));
    {
        QFile f(path);
        const QByteArray bytes = written(photoLike(QSize(2400, 1800)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    // The scale for 800 by 600 from 2400 by 1800 is 3/8, or 900 by 675, since 2/8 gives only 600
    // by 450. The room is therefore 900 * 675 * 4 = 2430000 bytes. Starting at -1 keeps an unset
    // count from passing for a real one.
    qsizetype first = -1, second = -1;
    QImage a, b;
    // Both reads and both size queries run on one thread, as the room is kept by the worker that
    // decodes.
    std::thread([&] {
        a = picturefile::read(path, QSize(800, 600)).picture;
        first = quickjpeg::keptRoomBytes();
        b = picturefile::read(path, QSize(800, 600)).picture;
        second = quickjpeg::keptRoomBytes();
    }).join();
    // 3/8 of the photo, four bytes a pixel, kept for the next read.
    EXPECT_EQ(first, qsizetype(900) * 675 * 4);
    // An equal size means the second read neither enlarged nor dropped the room.
    EXPECT_EQ(second, first);
    ASSERT_EQ(a.size(), QSize(800, 600));
    // The picture handed out is its own, not the room.
    EXPECT_TRUE(a == b);
    // Both reads give the same photo, so equal pixels alone would not reveal shared memory.
    // isDetached is true only if no other QImage holds the same data.
    EXPECT_TRUE(a.isDetached());
}

namespace {

// Qt's writer at `quality`, as the page's copies were written before.
QByteArray writtenByQt(const QImage &picture, int quality)
{
    // Replaces the default 92, because the callback runs after it is set.
    return written(picture, [quality](QImageWriter &w) { w.setQuality(quality); });
}

// Takes the picture by value; setting the resolution detaches the copy, so the caller's photo
// keeps its own.
QImage withResolution(QImage picture, int x, int y)
{
    picture.setDotsPerMeterX(x);
    picture.setDotsPerMeterY(y);
    return picture;
}

} // namespace

TEST(PictureFileJpeg, EncodesTheBytesQtsWriterWritesOnTheMainThreadAndOnAWorker)
{
    struct Case
    {
        const char *name;
        QImage picture;
        int quality;
    };
    // Neither side is a multiple of 8: 301 = 37 * 8 + 5 and 227 = 28 * 8 + 3, so the last column
    // and row of blocks are partly filled and their padding must match Qt's as well.
    const QImage photo = photoLike(QSize(301, 227));
    // Resolutions nearer whole inches and nearer whole centimetres, uneven
    // sizes (partial blocks at the right and the bottom) and qualities from
    // the best down.
    const std::vector<Case> cases = {
        {"a photo at the best quality", photo, 100},
        {"at 96 dpi", withResolution(photo, 3780, 3780), 100},
        {"at 300 by 150 dpi", withResolution(photo, 11811, 5906), 92},
        {"at whole dots per centimetre", withResolution(photo, 4000, 5000), 100},
        {"with no resolution", withResolution(photo, 0, 0), 100},
        {"one pixel", photoLike(QSize(1, 1)), 100},
        {"a tall strip", photoLike(QSize(3, 70)), 75},
        {"the lowest quality", photoLike(QSize(64, 48)), 1},
        {"higher than a row block", photoLike(QSize(40, 37)), 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One reference from Qt serves all three encodes of the case; an empty one would mean that
        // Qt failed and the comparison proved nothing.
        const QByteArray qt = writtenByQt(c.picture, c.quality);
        ASSERT_FALSE(qt.isEmpty());
        EXPECT_EQ(quickjpeg::encode(c.picture, c.quality), qt);
        // A worker writes one picture after another into the room it keeps.
        QByteArray first, second;
        // The second encode starts with whatever the first left in the thread's room, so leftovers
        // that reached the output would show as a difference from `qt`.
        std::thread([&] {
            first = quickjpeg::encode(c.picture, c.quality);
            second = quickjpeg::encode(c.picture, c.quality);
        }).join();
        EXPECT_EQ(first, qt);
        EXPECT_EQ(second, qt);
    }
    // A camera-sized copy outgrows the first room given.
    const QImage large = photoLike(QSize(1200, 900));
    EXPECT_EQ(quickjpeg::encode(large, 100), writtenByQt(large, 100));
}

// An empty array is how quickjpeg::encode declines a picture. The test pins down what it declines,
// then checks that retinacopy::encoded still delivers a file for such pictures.
TEST(PictureFileJpeg, LeavesPicturesWithTextsAProfileOrOtherPixelsToQtsWriter)
{
    const QImage photo = photoLike(QSize(120, 90));
    // These start as shared copies of `photo`; the first change detaches each, so `photo` stays
    // plain for the checks below.
    QImage texted = photo;
    texted.setText(QStringLiteral("Description"), QStringLiteral("Harbour at dusk"));
    QImage profiled = photo;
    profiled.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QImage transparent = photoLike(QSize(120, 90), QImage::Format_ARGB32);
    // Wholly clear and wholly opaque pixels, which go over white exactly.
    transparent.setPixel(3, 4, qRgba(0, 0, 0, 0));
    for (const QImage &declined : {texted, profiled, photo.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                   photo.convertToFormat(QImage::Format_Grayscale8), QImage()})
        EXPECT_TRUE(quickjpeg::encode(declined, 100).isEmpty());
    // The photo itself is one the encoder accepts, so only the quality, above the top value of
    // 100, makes it decline.
    EXPECT_TRUE(quickjpeg::encode(photo, 101).isEmpty());
    // The page's copies are Qt's bytes either way; a transparent picture
    // goes over white first.
    EXPECT_EQ(retinacopy::encoded(photo, true), writtenByQt(photo, 100));
    EXPECT_EQ(retinacopy::encoded(texted, true), writtenByQt(texted, 100));
    EXPECT_EQ(retinacopy::encoded(profiled, true), writtenByQt(profiled, 100));
    // The expected result for transparency is built by hand: the picture drawn over white, then
    // written by Qt. The inner block ends the painter before `flat` is encoded.
    QImage flat(transparent.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, transparent);
    }
    const QByteArray flattened = retinacopy::encoded(transparent, true);
    EXPECT_EQ(flattened, writtenByQt(flat, 100));
    // The third argument is a fraction of full quality: 0.5 gives the bytes of quality 50, and
    // leaving it out gives those of 100.
    EXPECT_EQ(retinacopy::encoded(photo, true, 0.5), writtenByQt(photo, 50));
}


TEST(PictureFileJpeg, RetinaCopiesKeepTheColourSpaceOfTheirPicture)
{
    const QImage plain = photoLike(QSize(120, 90));
    QImage adobe = plain;
    adobe.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    struct Case
    {
        const char *name;
        QSizeF size;
        // Only the case cut to its bottom rows gives a height here; the others pass -1 and keep
        // the whole picture.
        qreal cropHeight;
    };
    const Case cases[] = {
        {"drawn smaller", QSizeF(60, 40), -1},
        {"drawn larger", QSizeF(200, 150), -1},
        {"cut to its bottom rows", QSizeF(120, 90), 30},
        {"at the picture's own size", QSizeF(120, 90), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both copies come from the same pixels and differ only in the tag, so any difference in
        // their values must come from handling the colour space.
        const QImage copy = retinacopy::made(adobe, c.size, c.cropHeight);
        const QImage untagged = retinacopy::made(plain, c.size, c.cropHeight);
        ASSERT_FALSE(copy.isNull());
        // The values as drawn, said to be Adobe RGB; an untagged photo's
        // copy gets no profile it never had.
        EXPECT_EQ(copy.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
        EXPECT_FALSE(untagged.colorSpace().isValid());
        // setColorSpace changes the label and leaves the pixel values alone, so dropping it allows
        // a comparison with the untagged copy.
        QImage sameValues = copy;
        sameValues.setColorSpace(QColorSpace());
        EXPECT_TRUE(sameValues == untagged) << "the copy's values were converted";
        // The file carries the profile too.
        QByteArray bytes = retinacopy::encoded(copy, true);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(QImageReader(&buffer).read().colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
        // A copy packed before the profile went with it is not taken for this one.
        EXPECT_NE(retinacopy::noteOf(adobe, c.size, c.cropHeight, true, nullptr),
                  retinacopy::noteOf(plain, c.size, c.cropHeight, true, nullptr));
    }
}

} // namespace


namespace {

// A grey ICC profile (white point and a 2.2 curve), as scanners and photo
// editors embed in black-and-white photos.
QByteArray greyProfile()
{
    // An ICC profile opens with a 128-byte header, filled here at fixed offsets by put32 and
    // replace; the tag table and the tag data are appended behind it. Both helpers write the high
    // byte first, as ICC numbers are stored.
    QByteArray p(128, '\0');
    auto put32 = [&p](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            p[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    auto append32 = [&p](quint32 v) {
        for (int i = 0; i < 4; ++i)
            p.append(char((v >> (24 - 8 * i)) & 0xFF));
    };
    put32(8, 0x02100000);
    p.replace(12, 4, "mntr");
    p.replace(16, 4, "GRAY");
    p.replace(20, 4, "XYZ ");
    p.replace(36, 4, "acsp");
    put32(68, 0x0000F6D6);
    put32(72, 0x00010000);
    put32(76, 0x0000D32D);
    // The table holds a count and then 12 bytes for each tag: name, offset and size. Two tags take
    // 4 + 24 bytes, so the white point starts at 128 + 4 + 24 = 156 and the curve 20 bytes later,
    // at 176. Adding a tag shifts both offsets.
    append32(2);
    p.append("wtpt");
    append32(128 + 4 + 24);
    append32(20);
    p.append("kTRC");
    append32(128 + 4 + 24 + 20);
    append32(14);
    p.append("XYZ ");
    append32(0);
    // The white point in 16.16 fixed point, the same three values as in the header: 0x00010000 is
    // 1.0 and 0x0000F6D6 about 0.964.
    append32(0x0000F6D6);
    append32(0x00010000);
    append32(0x0000D32D);
    p.append("curv");
    append32(0);
    // A curve with a single entry is a plain gamma in 8.8 fixed point: 0x0233 is 563, and 563 /
    // 256 is about 2.2.
    append32(1);
    p.append(char(0x02));
    p.append(char(0x33));
    // Pads the 14-byte curve to a multiple of four. The tag's size in the table stays 14, as
    // padding is not counted there.
    p.append(2, '\0');
    // The header's total size can be written only once everything is appended; with the padding it
    // is 192 bytes.
    put32(0, quint32(p.size()));
    return p;
}

// Takes the bytes by value because QBuffer needs a modifiable array. A file that cannot be read
// gives an invalid colour space, which fails the comparison in the test.
QColorSpace colourSpaceOfFile(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read().colorSpace();
}

TEST(PictureFileJpeg, EncodedCopiesCarryTheProfileOfTheirPicture)
{
    const QColorSpace grey = QColorSpace::fromIccProfile(greyProfile());
    ASSERT_TRUE(grey.isValid());
    // The pixels are made grey before the profile is attached, so that a grey profile describes
    // one-channel data.
    QImage greyPhoto = photoLike(QSize(120, 90)).convertToFormat(QImage::Format_Grayscale8);
    greyPhoto.setColorSpace(grey);
    QImage adobePhoto = photoLike(QSize(120, 90));
    adobePhoto.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    QImage adobeWithAlpha = photoLike(QSize(120, 90), QImage::Format_ARGB32);
    // One partly clear pixel makes the alpha channel matter, so this picture cannot pass for an
    // opaque one.
    adobeWithAlpha.setPixel(3, 3, qRgba(10, 20, 30, 40));
    adobeWithAlpha.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    QImage adobeWithText = adobePhoto;
    adobeWithText.setText(QStringLiteral("Description"), QStringLiteral("harbour at dawn"));
    QImage greyWithText = greyPhoto;
    greyWithText.setText(QStringLiteral("Description"), QStringLiteral("harbour at dawn"));
    struct Case
    {
        const char *name;
        QImage picture;
    };
    const Case cases[] = {
        {"grey", greyPhoto},
        {"grey with a text", greyWithText},
        {"Adobe RGB with a text", adobeWithText},
        {"grey drawn smaller", retinacopy::made(greyPhoto, QSizeF(60, 45), -1)},
        {"grey cut to its bottom rows", retinacopy::made(greyPhoto, QSizeF(120, 90), 30)},
        {"Adobe RGB", adobePhoto},
        {"Adobe RGB with alpha", adobeWithAlpha},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this check a picture that lost its profile while the case was built would
        // compare equal to a file that has none.
        ASSERT_TRUE(c.picture.colorSpace().isValid());
        const QByteArray bytes = retinacopy::encoded(c.picture, true);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(colourSpaceOfFile(bytes), c.picture.colorSpace());
        // The profile once, the picture as Qt's writer encodes it.
        EXPECT_EQ(bytes.count("ICC_PROFILE"), 1);
        // A grey picture's copy stays grey, as its profile is for grey.
        const QImage decoded = QImage::fromData(bytes);
        // The second check works both ways: a grey profile must come with grey pixels, and an
        // Adobe RGB picture must not come back grey.
        EXPECT_EQ(decoded.size(), c.picture.size());
        EXPECT_EQ(decoded.format() == QImage::Format_Grayscale8, c.picture.colorSpace() == grey);
    }
    // An untagged picture gets no profile.
    EXPECT_EQ(retinacopy::encoded(photoLike(QSize(40, 30)), true).count("ICC_PROFILE"), 0);
}

} // namespace
