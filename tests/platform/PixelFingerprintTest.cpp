// The fingerprints pages keep in their packages: the same value in every
// build, for pictures and bytes of every length (whole words and a tail,
// across the blocks a device is read in).
#include <gtest/gtest.h>
#include "platform/PixelFingerprint.h"

#include <QBuffer>

namespace {

QImage patterned(QSize size, QImage::Format format)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        // The loop counts bytes, not pixels, and runs to bytesPerLine, so the padding at the end
        // of a line has known values too. In RGB888 a line of 5 pixels uses 15 of its 16 bytes,
        // and the last would otherwise stay unset.
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
            line[x] = uchar((x * 31 + y * 17 + 7) & 0xff);
    }
    return image;
}

QByteArray patternedBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // With i * 131 alone the pattern would repeat every 256 bytes. Adding i / 251 shifts it, so
    // byte 0 is 0 while byte 256 is 1.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

struct PictureCase
{
    QSize size;
    QImage::Format format;
    const char *fingerprint;
};

struct BytesCase
{
    qsizetype size;
    const char *fingerprint;
};

} // namespace

TEST(PixelFingerprint, PicturesKeepTheirValues)
{
    const PictureCase cases[] = {
        {QSize(3, 2), QImage::Format_RGB32, "4763a231ee8427b999640500929dba39"},
        {QSize(17, 5), QImage::Format_ARGB32_Premultiplied, "ca022b82838b31e3d56a30e721029522"},
        {QSize(5, 3), QImage::Format_RGB888, "7f6834756d3550fd4de06110af97be69"},
        {QSize(1, 1), QImage::Format_Grayscale8, "ca7d56e84ad11a30244218ff146bfd23"},
        {QSize(), QImage::Format_Invalid, "96acde89dfb65e0abc06715c773d7d18"},
    };
    // QSize() is -1 by -1, so isEmpty() picks a null QImage for that row and patterned() is not
    // asked for a picture without pixels.
    for (const PictureCase &c : cases)
        EXPECT_EQ(pixelfingerprint::of(c.size.isEmpty() ? QImage() : patterned(c.size, c.format)).toStdString(),
                  c.fingerprint)
            << c.size.width() << "x" << c.size.height() << " format " << int(c.format);
}

TEST(PixelFingerprint, BytesKeepTheirValuesAcrossBlocks)
{
    // Taken in groups of eight bytes, 7 is a tail alone, 64 leaves no tail, and a mebibyte plus 13
    // leaves five bytes.
    const BytesCase cases[] = {
        {0, "00000000000000010000000000000002"},
        {7, "84562a9ebaed8de07ba9d561baed8de3"},
        {64, "0230c1909e7af7594a13ee6458ac0316"},
        {(qsizetype(1) << 20) + 13, "6a322a4a824b89f7edc4398dfe6a7dc8"},
        {qsizetype(2) << 20, "82cae308415fb1f263549241c2c06df2"},
    };
    for (const BytesCase &c : cases) {
        // The buffer reads through a pointer to this array, so the array is declared first and
        // outlives it.
        QByteArray bytes = patternedBytes(c.size);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(pixelfingerprint::ofBytes(&buffer).toStdString(), c.fingerprint) << c.size << " bytes";
    }
}
