// Image encoding and geometry helpers. Pure functions of their arguments:
// the pixel ratio of a result comes from the image or from an explicit
// parameter, never from a screen, so exports are the same everywhere.
#include "edition/DataCentre.h"
#include "platform/ImageResources.h"
#include "platform/Logging.h"
#include "platform/PictureMemory.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <climits>
#include <cmath>

namespace {

// The standard resolution of one pixel per point.
constexpr double kPointsPerInch = 72.0;
constexpr double kMetersPerInch = 0.0254;

// The resolution that records the image's point size: pixels / points at
// 72 dpi, so a bitmap of twice the point size says 144 dpi.
int pointResolution(const QImage &image)
{
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return qRound(kPointsPerInch * ratio / kMetersPerInch);
}

// `image` with its point size as its resolution. Setting the resolution on
// a shared image copies every pixel (a camera photo is 50-100 MB), so the
// pixels are lent to a picture of its own instead; it must not outlive
// `image`, and the writers only read it.
QImage withPointResolution(const QImage &image)
{
    const int dotsPerMeter = pointResolution(image);
    if (image.dotsPerMeterX() == dotsPerMeter && image.dotsPerMeterY() == dotsPerMeter)
        return image;
    QImage out(const_cast<uchar *>(image.constBits()), image.width(), image.height(), image.bytesPerLine(),
               image.format());
    if (out.isNull())
        return {};
    out.setColorTable(image.colorTable());
    out.setColorSpace(image.colorSpace());
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.setOffset(image.offset());
    for (const QString &key : image.textKeys())
        out.setText(key, image.text(key));
    out.setDotsPerMeterX(dotsPerMeter);
    out.setDotsPerMeterY(dotsPerMeter);
    return out;
}

QByteArray encodeImage(const QImage &image, const char *format, int quality)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    const QImage resolved = withPointResolution(image);
    if (resolved.isNull() || !writer.write(resolved)) {
        qCWarning(lcEdition) << "could not encode image as" << format << ":" << writer.errorString();
        return {};
    }
    return bytes;
}

// A side of a size as a whole number: truncated toward zero, 0 counts as 1.
qint64 wholeSide(qreal side)
{
    const qreal clamped = qBound(qreal(INT_MIN), side, qreal(INT_MAX));
    const qint64 v = static_cast<qint64>(std::trunc(clamped));
    return v == 0 ? 1 : v;
}

int clampedInt(qint64 v)
{
    return static_cast<int>(qBound(qint64(INT_MIN), v, qint64(INT_MAX)));
}

// A new transparent image of `points` at `ratio`, or a null image when it
// cannot be made.
QImage transparentCanvas(const QSizeF &points, qreal ratio)
{
    const qreal w = std::round(points.width() * ratio);
    const qreal h = std::round(points.height() * ratio);
    if (!(w >= 1 && h >= 1) || w > INT_MAX || h > INT_MAX)
        return {};
    QImage canvas(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    return canvas;
}

qreal ratioOf(const QImage &image)
{
    return image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
}

} // namespace

int DataCentre::jpegQualityForFactor(float compressionFactor)
{
    // 1.0 is the best quality, as on the platform the pages were designed
    // for; Qt's own default (75) would re-encode every picture worse. A
    // factor of 0 (an unset setting) and anything outside (0, 1) count as 1.0.
    if (!(compressionFactor > 0.0f && compressionFactor < 1.0f))
        return 100;
    return qBound(1, qRound(compressionFactor * 100.0f), 100);
}

QByteArray DataCentre::JPEGRepresentationOfImage(const QImage &image, float compressionFactor)
{
    return encodeImage(image, "jpeg", jpegQualityForFactor(compressionFactor));
}

QByteArray DataCentre::PNGRepresentationOfImage(const QImage &image)
{
    return encodeImage(image, "png", -1);
}

QSize DataCentre::returnNewSizeMatchWidthRegardlessOfHeight(const QSizeF &size, int width)
{
    const qint64 w = wholeSide(size.width());
    const qint64 h = wholeSide(size.height());
    return QSize(width, clampedInt(qint64(width) * h / w));
}

QSize DataCentre::returnNewSize(const QSizeF &size, int withWidth)
{
    const qint64 w = wholeSide(size.width());
    const qint64 h = wholeSide(size.height());
    const qint64 n = withWidth;
    if (w < h)
        return QSize(clampedInt(n * w / h), withWidth);
    return QSize(withWidth, clampedInt(n * h / w));
}

QImage DataCentre::clearIconImage()
{
    QImage icon = ImageResources::named(QStringLiteral("clearicon.png"));
    if (icon.isNull()) {
        icon = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
    }
    return icon;
}

QImage DataCentre::imageWithImage(const QImage &image, const QSizeF &size, qreal devicePixelRatio)
{
    if (image.isNull())
        return {};
    // Only the whole part of the ratio counts, as for a screen's backing scale.
    const qreal ratio = std::max<qreal>(1.0, std::floor(devicePixelRatio));
    QSizeF points(static_cast<float>(size.width()) / static_cast<float>(ratio),
                  static_cast<float>(size.height()) / static_cast<float>(ratio));
    if (points.width() == 0 || points.height() == 0)
        points = image.deviceIndependentSize();

    QImage canvas = transparentCanvas(points, ratio);
    if (canvas.isNull()) {
        qCWarning(lcEdition) << "cannot redraw image at" << size;
        return clearIconImage();
    }
    return picturememory::drawnOver(std::move(canvas), points, image);
}

QImage DataCentre::cropImage(const QImage &image, const QRectF &sourceRect, const QRectF &targetRect)
{
    if (image.isNull())
        return {};
    const qreal ratio = ratioOf(image);
    QImage canvas = transparentCanvas(targetRect.size(), ratio);
    if (canvas.isNull())
        return {};
    // The source rectangle is in points; drawImage takes it in pixels.
    const QRectF sourcePixels(sourceRect.x() * ratio, sourceRect.y() * ratio,
                              sourceRect.width() * ratio, sourceRect.height() * ratio);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(targetRect, image, sourcePixels);
    painter.end();
    return canvas;
}

QImage DataCentre::rotateImage(const QImage &image, float degrees)
{
    if (image.isNull())
        return {};
    const float angle = std::fmod(degrees, 360.0f);
    const QSizeF size = image.deviceIndependentSize();
    const qreal w = size.width();
    const qreal h = size.height();

    QSizeF canvasSize;
    if (angle == 90.0f || angle == -90.0f || angle == 270.0f || angle == -270.0f)
        canvasSize = QSizeF(h, w);
    else if (angle == 180.0f || angle == -180.0f)
        canvasSize = QSizeF(w, h);
    else {
        const qreal side = std::max(w, h) + 20.0;
        canvasSize = QSizeF(side, side);
    }

    QImage canvas = transparentCanvas(canvasSize, ratioOf(image));
    if (canvas.isNull())
        return {};
    // Rotate about the origin, then move the origin to the canvas centre.
    // Image rows run downward, so a counter-clockwise turn is a negative
    // angle here.
    QTransform transform;
    transform.translate(canvasSize.width() / 2.0, canvasSize.height() / 2.0);
    transform.rotate(-static_cast<qreal>(angle));

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setTransform(transform, true);
    painter.drawImage(QRectF(-w / 2.0, -h / 2.0, w, h), image);
    painter.end();
    return canvas;
}

QImage DataCentre::imageTintedWithColor(const QImage &image, const QColor &color)
{
    if (!color.isValid() || image.isNull())
        return image;
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(0, 0), tinted.deviceIndependentSize()), color);
    painter.end();
    return tinted;
}

QTransform DataCentre::transformRotatingAroundPoint(const QPointF &point, double degrees, const QTransform &transform)
{
    QTransform t = transform;
    t.translate(point.x(), point.y());
    t.rotate(degrees);
    t.translate(-point.x(), -point.y());
    return t;
}
