#pragma once
// The bytes of the file a picture was read from, tied to that picture. A
// camera photo placed untouched is written into the page as it came: a
// re-encode at full quality takes about twice the bytes and loses detail.
#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;
class QImageReader;
class SKTImage;
class TransformView;

struct OriginalPictureBytes
{
    QByteArray bytes;
    // QImage::cacheKey of the picture the bytes were read as; any change to
    // its pixels gives the picture another key.
    qint64 pictureKey = 0;

    static OriginalPictureBytes of(const QByteArray &bytes, const QImage &picture);
    // The bytes when `picture` is still the one they were read as (or a
    // copy reduced from them in their proportions) and they hold, upright,
    // a picture in the format `imageType` names ("JPG" or "PNG"); empty
    // otherwise.
    QByteArray fitting(const QImage &picture, const QString &imageType) const;
    // The picture the bytes hold, upright; null when they hold none.
    static QImage decoded(const QByteArray &bytes);
    // Its size upright, from the header alone; invalid when unknown.
    static QSize sizeOf(const QByteArray &bytes);
    // The size of the picture `device` holds when it is a file of the format
    // `imageType` names ("JPG" or "PNG") stored upright, as `fitting` takes
    // it; invalid otherwise.
    static QSize uprightSizeAs(QIODevice *device, const QString &imageType);
    // The size `reader` (set to turn pictures upright) reads a picture at.
    static QSize uprightSize(QImageReader &reader);

    // The bytes a picture's original file is written as instead of encoding
    // `picture` (the picture that would be written) again: a placed photo's
    // own bytes while it is still that picture, or the file a grid photo
    // held reduced is read from when that is an original of `imageType`.
    // Empty when the picture is to be encoded. Every writer of originals
    // asks here.
    static QByteArray forOriginal(const SKTImage *graphic, const TransformView *record, const QImage &picture,
                                  const QString &imageType);
};
