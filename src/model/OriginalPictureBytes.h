#pragma once
// The bytes of the file a picture was read from, tied to that picture. A
// camera photo placed untouched is written into the page as it came: a
// re-encode at full quality takes about twice the bytes and loses detail.
#include <QByteArray>
#include <QImage>
#include <QString>

struct OriginalPictureBytes
{
    QByteArray bytes;
    // QImage::cacheKey of the picture the bytes were read as; any change to
    // its pixels gives the picture another key.
    qint64 pictureKey = 0;

    static OriginalPictureBytes of(const QByteArray &bytes, const QImage &picture);
    // The bytes when `picture` is still the one they were read as and they
    // hold, upright, a picture of its size in the format `imageType` names
    // ("JPG" or "PNG"); empty otherwise.
    QByteArray fitting(const QImage &picture, const QString &imageType) const;
};
