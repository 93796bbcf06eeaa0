#include "model/OriginalPictureBytes.h"
#include "model/SKTImage.h"
#include "model/TransformView.h"

#include <QBuffer>
#include <QImageReader>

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
    const bool jpeg = imageType.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0
                      || imageType.compare(QLatin1String("JPEG"), Qt::CaseInsensitive) == 0;
    const bool png = imageType.compare(QLatin1String("PNG"), Qt::CaseInsensitive) == 0;
    if (!jpeg && !png)
        return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // A photo the camera stored turned is shown upright by browsers but
    // read as stored by the page reader: written anew instead.
    if (reader.format() != (jpeg ? QByteArray("jpeg") : QByteArray("png")) || reader.size() != picture.size()
        || reader.transformation() != QImageIOHandler::TransformationNone)
        return {};
    return bytes;
}

QByteArray OriginalPictureBytes::forOriginal(const SKTImage *graphic, const TransformView *record, const QImage &picture,
                                             const QString &imageType)
{
    if (graphic)
        return graphic->originalImageData().fitting(picture, imageType);
    if (record)
        return record->fullPictureBytes(QStringLiteral("o.") + imageType);
    return {};
}
