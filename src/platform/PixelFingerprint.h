#pragma once
// A quick fingerprint of a picture's pixels: the same value in every process
// and build, as a fingerprint kept in a file must be. A cache key, not a
// seal: a cryptographic hash of a page thumbnail costs as much as encoding it.
#include <QIODevice>
#include <QImage>
#include <QString>

namespace pixelfingerprint {

// 32 hexadecimal digits over the size, format and every row of pixels.
QString of(const QImage &image);
// The same over every byte `device` gives from where it stands to its end.
QString ofBytes(QIODevice *device);

} // namespace pixelfingerprint
