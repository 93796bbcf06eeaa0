#pragma once
// Camera photos pass through pictures of 50-100 MB each. By default the C
// library maps every block that large afresh and hands it back on release,
// and the kernel faults a fresh mapping in 4 KB at a time: each new picture
// pays for tens of thousands of faults, and placing twenty photos costs
// more in faults than in decoding. Two remedies: freed memory is kept for
// the next picture, and large pictures live in memory the kernel may back
// with huge pages (a few hundred faults per photo).
#include <QImage>

#include <cstddef>

class QImageReader;

namespace picturememory {

// The freed memory the process keeps for later pictures at most: at the
// top of its heap, and in the mappings of large pictures let go.
constexpr std::size_t kKeptBytes = std::size_t(256) << 20;
// Pictures from this many bytes on get memory of their own.
constexpr qsizetype kLargeBytes = qsizetype(8) << 20;

// The heap grown at once, that large pages may back (Linux): address space
// only, until used.
constexpr std::size_t kLargeHeapBytes = std::size_t(128) << 20;

// Large blocks come from the heap, and up to kKeptBytes of freed memory at
// its top stays there; the next kLargeHeapBytes of heap are advised for large
// pages. Call once, first thing in main. True when the C library took the
// settings (glibc); elsewhere nothing changes.
bool reuseFreedPictureMemory();

// A new picture of `size` and `format`, uninitialised, in memory of its own
// that huge pages may back when it is large (a kept mapping of a picture
// let go when one fits); an ordinary QImage otherwise or when that memory
// cannot be had. Null when no picture can be made.
QImage newPicture(QSize size, QImage::Format format);

// The bytes of picture mappings kept for later pictures now.
std::size_t keptBytes();

// Reads `reader`'s picture into a newPicture when its size and format are
// known beforehand; an ordinary read otherwise. Null when nothing is read.
QImage readPicture(QImageReader &reader);

// Draws `image` smoothly over the top-left `points` of `canvas`, replacing
// what lies there (alpha included), and returns the canvas.
QImage drawnOver(QImage canvas, const QSizeF &points, const QImage &image);

} // namespace picturememory
