#include "platform/QuickPng.h"

#include <QList>

#include <cmath>
#include <vector>

#include <png.h>

namespace quickpng {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushBytes(png_structp) {}

// One pixel a point at 72 dpi, times the picture's pixel ratio.
png_uint_32 dotsPerMeter(const QImage &image)
{
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return png_uint_32(std::lround(72.0 * ratio / 0.0254));
}

// How the rows handed to libpng lie in memory.
enum class Rows {
    Rgb,  // R, G, B
    Rgba, // R, G, B, A
    Rgb32, // QRgb words, alpha unused: libpng drops it and orders the bytes
};

// libpng reports failure by longjmp back here: this frame holds no C++
// object that the jump could skip or leave clobbered.
bool encodeRowsWithLibpng(const QImage &pixels, Rows rows, png_uint_32 resolution, png_text *texts, int textCount,
              QByteArray *bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        // libpng failed (no memory): nothing written.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, appendBytes, flushBytes);
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8,
                 rows == Rows::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, resolution, resolution, PNG_RESOLUTION_METER);
    if (textCount > 0)
        png_set_text(png, info, texts, textCount);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    if (rows == Rows::Rgb32) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    }
    for (int y = 0; y < pixels.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.constScanLine(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool isRgb32Layout(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
           || format == QImage::Format_ARGB32_Premultiplied;
}

// No pixel shows anything behind it: the picture needs no alpha channel.
bool everyPixelOpaque(const QImage &image)
{
    const QImage pixels = isRgb32Layout(image.format()) ? image : image.convertToFormat(QImage::Format_ARGB32);
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        QRgb all = ~QRgb(0);
        for (int x = 0; x < width; ++x)
            all &= row[x];
        if (qAlpha(all) != 255)
            return false;
    }
    return true;
}

} // namespace

QByteArray encode(const QImage &image)
{
    if (image.isNull())
        return {};
    // Qt's writer tries every row filter on every row to pick one; for page
    // thumbnails that was most of a page save's time.
    // An opaque picture drawn with alpha (a page on its canvas) is written
    // without it: the same pixels in a quarter fewer bytes to compress.
    const bool opaque = !image.hasAlphaChannel() || everyPixelOpaque(image);
    // Opaque 32-bit pixels go to libpng as they are (premultiplied or not,
    // an opaque pixel holds its colour unchanged).
    const Rows rows = !opaque ? Rows::Rgba : isRgb32Layout(image.format()) ? Rows::Rgb32 : Rows::Rgb;
    const QImage pixels = rows == Rows::Rgb32 ? image
        : image.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    const png_uint_32 resolution = dotsPerMeter(image);
    QList<QByteArray> keys, values;
    for (const QString &key : image.textKeys()) {
        keys << key.toLatin1();
        values << image.text(key).toUtf8();
    }
    std::vector<png_text> texts(size_t(keys.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[i].key = keys[qsizetype(i)].data();
        texts[i].text = values[qsizetype(i)].data();
        texts[i].text_length = size_t(values[qsizetype(i)].size());
    }
    QByteArray bytes;
    if (!encodeRowsWithLibpng(pixels, rows, resolution, texts.data(), int(texts.size()), &bytes))
        return {};
    return bytes;
}

} // namespace quickpng
