#pragma once
// The retina copy of a picture (its box at twice the size), as the page's
// save writes it and as the inserter makes it ahead from the same decode
// that gives the drawn copy: which pictures get one, how it is made and
// encoded, and the note that tells a packed copy still holds.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>

class QIODevice;

namespace retinacopy {

// The edition's saves write only each picture's original.
bool writesOnlyOriginals();
// The edition's saves write a retina copy of a picture with this enlarge flag.
bool writesCopyFor(int enlargeFlag);

// Picture bytes; `quality` is the JPEG compression factor (0 and 1 mean
// best quality).
QByteArray encoded(const QImage &image, bool jpeg, double quality = 1.0);
// `from` drawn at `size`, cut to its bottom `cropHeight` rows when that is
// not negative.
QImage made(const QImage &from, const QSizeF &size, qreal cropHeight);
// What a copy is made from, in a few bytes: the pixels, the size and crop,
// the encoding, the original it gives way to when that is smaller (null
// when there is none) and the toolkit that encodes it.
QByteArray noteOf(const QImage &from, const QSizeF &size, qreal cropHeight, bool jpeg, QIODevice *original);

// A JPEG retina copy made while its picture was read, so the save need not
// read the photo again: for the picture whose QImage::cacheKey is
// `pictureKey`, at `size`, beside an original of `originalSize` bytes.
struct MadeAhead
{
    qint64 pictureKey = 0;
    QSize size;
    qint64 originalSize = -1;
    QByteArray note;
    // Dropped once a save has written them.
    QByteArray bytes;
};

} // namespace retinacopy
