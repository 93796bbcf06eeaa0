#include "model/OriginalPictureBytes.h"
#include "model/SKTImage.h"
#include "model/TransformView.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

QByteArray fileBytes(const QString &path, const QString &suffix)
{
    QFile file(path);
    if (path.isEmpty() || !path.endsWith(suffix) || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The size of the picture `bytes` hold when they are a JPEG (`jpeg`) or a
// PNG stored upright; invalid otherwise.
QSize uprightSizeOn(QIODevice *device, bool jpeg)
{
    QImageReader reader(device);
    // A photo the camera stored turned is shown upright by browsers but
    // read as stored by the page reader: written anew instead.
    if (reader.format() != (jpeg ? QByteArray("jpeg") : QByteArray("png"))
        || reader.transformation() != QImageIOHandler::TransformationNone)
        return {};
    return reader.size();
}

QSize uprightSizeOfBytes(const QByteArray &bytes, bool jpeg)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    return buffer.open(QIODevice::ReadOnly) ? uprightSizeOn(&buffer, jpeg) : QSize();
}

bool isType(const QString &imageType, const char *name) { return imageType.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

} // namespace

OriginalPictureBytes OriginalPictureBytes::of(const QByteArray &bytes, const QImage &picture)
{
    if (bytes.isEmpty() || picture.isNull())
        return {};
    return {bytes, picture.cacheKey()};
}

QByteArray OriginalPictureBytes::fitting(const QImage &picture, const QString &imageType) const
{
    if (bytes.isEmpty() || picture.isNull() || picture.cacheKey() != pictureKey)
        return {};
    const bool jpeg = isType(imageType, "JPG") || isType(imageType, "JPEG");
    if (!jpeg && !isType(imageType, "PNG"))
        return {};
    const QSize full = uprightSizeOfBytes(bytes, jpeg);
    if (!full.isValid())
        return {};
    // The picture itself, or a copy scaled down from it (rounded to whole pixels).
    const QSize held = picture.size();
    if (full != held
        && (held.width() > full.width() || held.height() > full.height()
            || full.scaled(held, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)) != held))
        return {};
    return bytes;
}

namespace {

// `use` of a reader over `bytes` that turns the picture upright; `Out()`
// when there are no bytes.
template <class Out, class Use> Out readUpright(const QByteArray &bytes, Use use)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (bytes.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return Out();
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return use(reader);
}

} // namespace

QImage OriginalPictureBytes::decoded(const QByteArray &bytes)
{
    return readUpright<QImage>(bytes, [](QImageReader &reader) { return reader.read(); });
}

QSize OriginalPictureBytes::sizeOf(const QByteArray &bytes)
{
    return readUpright<QSize>(bytes, uprightSize);
}

QSize OriginalPictureBytes::uprightSizeAs(QIODevice *device, const QString &imageType)
{
    const bool jpeg = isType(imageType, "JPG") || isType(imageType, "JPEG");
    if (!device || (!jpeg && !isType(imageType, "PNG")))
        return {};
    return uprightSizeOn(device, jpeg);
}

QSize OriginalPictureBytes::uprightSize(QImageReader &reader)
{
    const QSize size = reader.size();
    return reader.transformation() & QImageIOHandler::TransformationRotate90 ? size.transposed() : size;
}

QByteArray OriginalPictureBytes::forOriginal(const SKTImage *graphic, const TransformView *record, const QImage &picture,
                                             const QString &imageType)
{
    if (graphic) {
        const QByteArray held = graphic->originalImageData().fitting(picture, imageType);
        // A photo held reduced from the page's own original: that file.
        if (held.isEmpty() && graphic->holdsReduced() && picture.cacheKey() == graphic->inputImage().cacheKey()) {
            const QString path = graphic->fullPicturePath();
            if (path.endsWith(QStringLiteral("o.") + imageType))
                return fileBytes(path, QStringLiteral("o.") + imageType);
            // Reduced from a file outside the page: that file as it is, when
            // it is the picture in the page's format.
            const bool jpeg = isType(imageType, "JPG") || isType(imageType, "JPEG");
            if (!jpeg && !isType(imageType, "PNG"))
                return {};
            const QByteArray bytes = fileBytes(path, QString());
            return uprightSizeOfBytes(bytes, jpeg).isValid() ? bytes : QByteArray();
        }
        return held;
    }
    if (record)
        return record->fullPictureBytes(QStringLiteral("o.") + imageType);
    return {};
}
