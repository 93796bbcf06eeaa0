#pragma once
// Camera photos decoded through libjpeg-turbo itself. Qt's reader reduces a
// JPEG by the decoder's own scaling (n/8 of its size, the smallest that
// covers the size asked) and smooths that to the size asked; this does the
// same, with the same pixels, texts, resolution and colour space, but the
// reduced decode goes into room each worker thread keeps for the next photo
// (fresh memory is costly: the system clears every page of it first) and
// the file is read in large blocks.
#include <QImage>
#include <QSize>

class QIODevice;

namespace quickjpeg {

// The JPEG read from `device` (from its position on) at `scaledSize` in its
// stored orientation; whole when `scaledSize` is empty. Null, with the
// device back where it was, when it is no JPEG this decodes exactly as Qt's
// reader does (CMYK, anything the decoder warns of or fails on): the caller
// reads it the usual way, which says what is wrong with it.
QImage decode(QIODevice *device, const QSize &scaledSize);

// The room the calling thread keeps for reduced decodes, in bytes.
qsizetype keptRoomBytes();

// `image` as JPEG at `quality` (0 to 100), the very bytes Qt's writer gives
// it, encoded from its rows as they are (no copy of each row in another
// order) into room a worker thread keeps for the next picture. Empty when it
// is no picture this encodes so (not RGB32, or with texts or a colour space
// Qt's writer would add): the caller writes it the usual way.
QByteArray encode(const QImage &image, int quality);

// `jpeg` with the colour `profile` in its header when it holds none: Qt's
// writer leaves a grey picture's profile out.
QByteArray withProfile(const QByteArray &jpeg, const QByteArray &profile);

} // namespace quickjpeg
