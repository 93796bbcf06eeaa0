// A book's PDF reduced for print: pictures drawn larger than 150 px per
// printed inch are downsampled to that as JPEG (soft masks along), small
// ones are kept, text stays text and qpdf finds the file sound.
#include "PdfProbe.h"
#include "TestSupport.h"

#include "platform/PdfTools.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A photo-like picture: smooth colour with grain.
QImage photo(QSize size, bool withAlpha)
{
    // Both formats store 32 bits a pixel, which is what lets the scan lines below be written as
    // QRgb values.
    QImage image(size, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The fixed seed gives the same grain on each run, so the file sizes compared later do not
    // hang on chance.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); x += 4) {
            // One 32-bit draw serves four neighbouring pixels: pixel i takes the low five bits of
            // byte i, a grain of 0 to 31. The inner loop also stops at the row's end, for widths
            // that are not a multiple of four.
            const quint32 grain = random.generate();
            for (int i = 0; i < 4 && x + i < size.width(); ++i) {
                const int g = int((grain >> (i * 8)) & 31);
                // The left half is opaque and the right half has alpha 128. The test uses x, the
                // start of the group of four, so the edge falls on a group border: at 1000 for a
                // width of 2000.
                const int alpha = withAlpha ? (x < size.width() / 2 ? 255 : 128) : 255;
                line[x + i] = qRgba(((x + i) * 255 / size.width() + g) & 255, (y * 255 / size.height() + g) & 255,
                                    (128 + g) & 255, alpha);
            }
        }
    }
    return image;
}

// The photo of page `page`: its own band of colour, so the PDF keeps each.
QImage pagePhoto(const QImage &base, int page)
{
    // The deep copy keeps the band out of `base`, which the caller reuses for the next page.
    QImage image = base.copy();
    QPainter p(&image);
    // Ten bands fill the width, so pages 0 to 9 each get their own place and hue. At 2000 px wide,
    // page 3 paints x 600 to 799 in hue 108; on the 60 px picture a band is 6 px and its height is
    // clipped.
    const int band = base.width() / 10;
    p.fillRect(QRect(page * band, 0, band, 200), QColor::fromHsv(page * 36, 200, 200));
    return image;
}

struct ImageRow
{
    int width = 0, height = 0;
    QString type, encoding;
};

// pdfimages -list: one row per picture and soft mask.
QList<ImageRow> imagesOf(const QString &pdf)
{
    const testsupport::ProcessResult r = testsupport::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QList<ImageRow> rows;
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    // The first two lines are the column heads and the rule under them. Simplifying a row first
    // collapses its padding, so splitting at single spaces gives fixed column numbers: 2 type, 3
    // width, 4 height, 8 encoding.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).simplified().split(u' ');
        if (f.size() >= 10)
            rows.append({f.at(3).toInt(), f.at(4).toInt(), f.at(2), f.at(8)});
    }
    return rows;
}

} // namespace

TEST(PdfReduceTest, TenPagePhotoBookShrinksToAQuarterAndKeepsItsText)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("qpdf"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdftotext"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfimages"));
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("raw.pdf"));
    // Each photo is printed 400 x 300 pt: 834 x 625 px at 150 per inch, from
    // 2000 x 1500 (360 per inch).
    const QRectF printed(100, 100, 400, 300);
    {
        const QImage opaque = photo(QSize(2000, 1500), false);
        const QImage small = photo(QSize(60, 60), false);
        QPdfWriter writer(raw);
        // At 72 dots per inch one painter unit is one point, so the rectangles below are in
        // points.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (int page = 0; page < 10; ++page) {
            // The writer starts with a page open; a call before page 0 would add an eleventh.
            if (page > 0)
                writer.newPage();
            // Only page 0 has transparency, which is why a single soft mask is expected at the
            // end.
            painter.drawImage(printed, page == 0 ? photo(QSize(2000, 1500), true) : pagePhoto(opaque, page));
            // A small picture needs no reduction.
            painter.drawImage(QRectF(100, 500, 100, 100), pagePhoto(small, page));
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
            painter.drawText(QPointF(100, 450), QStringLiteral("Caption of page %1").arg(page + 1));
        }
    }
    // The same book without downsampling, written compressed as well.
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    QString error;
    ASSERT_TRUE(PdfTools::writeCompressed(raw, plain, &error)) << error.toStdString();
    const QString reduced = dir.filePath(QStringLiteral("reduced.pdf"));
    int count = 0;
    ASSERT_TRUE(PdfTools::writeReduced(raw, reduced, 150.0, &error, &count)) << error.toStdString();
    // The count covers the ten photos; the small pictures and the soft mask do not add to it.
    EXPECT_EQ(count, 10);
    EXPECT_LE(QFileInfo(reduced).size() * 4, QFileInfo(plain).size())
        << "reduced " << QFileInfo(reduced).size() << " bytes, without downsampling " << QFileInfo(plain).size();
    EXPECT_EQ(testsupport::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), reduced}).exitCode, 0);
    int pages = 0;
    const QSizeF size = testsupport::pdfPageSize(reduced, &pages);
    EXPECT_EQ(pages, 10);
    EXPECT_NEAR(size.width(), 612, 0.5);
    const QString text = QString::fromUtf8(
        testsupport::run(QStringLiteral("pdftotext"), {reduced, QStringLiteral("-")}).out);
    for (int page = 1; page <= 10; ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("Caption of page %1").arg(page))) << text.toStdString();

    int photos = 0, small = 0, masks = 0;
    for (const ImageRow &row : imagesOf(reduced)) {
        if (row.type == QLatin1String("smask")) {
            // The mask follows its picture's new size.
            ++masks;
            // 400 pt is 5.556 in, or 833.3 px at 150 per inch; the tolerance of 2 px leaves room
            // for rounding either way.
            EXPECT_NEAR(row.width, 834, 2);
            EXPECT_NEAR(row.height, 625, 2);
        } else if (row.width == 60) {
            // Drawn 100 pt wide, 60 px come to about 43 per inch, well under the limit, so the
            // width must still be exactly 60.
            ++small;
        } else {
            ++photos;
            EXPECT_EQ(row.encoding, QStringLiteral("jpeg"));
            EXPECT_NEAR(row.width, 834, 2);
            EXPECT_NEAR(row.height, 625, 2);
        }
    }
    EXPECT_EQ(photos, 10);
    EXPECT_EQ(small, 10);
    EXPECT_EQ(masks, 1);
}

TEST(PdfReduceTest, UnreadableInputIsRefusedAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString bogus = dir.filePath(QStringLiteral("bogus.pdf"));
    // Asserted, so that the refusal below comes from the content and not from a missing file.
    ASSERT_TRUE(testsupport::writeFile(bogus, QByteArray("not a pdf")));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    QString error;
    EXPECT_FALSE(PdfTools::writeReduced(bogus, out, 150.0, &error));
    EXPECT_FALSE(error.isEmpty());
    // A failed run must leave neither the target nor a partial file beside it.
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".part")));
}
