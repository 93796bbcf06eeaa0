#pragma once
// Camera photos pass through pictures of 50-100 MB each while they are read
// and their originals written. The kernel faults fresh memory in 4 KB at a
// time: each such picture would pay for tens of thousands of faults. Large
// pictures live in memory of their own that the kernel may back with huge
// pages (a few hundred faults a photo), given back when the picture goes.
#include <QImage>

#include <cstddef>
#include <mutex>

class QImageReader;

namespace picturememory {

// Pictures from this many bytes on get memory of their own.
constexpr qsizetype kLargeBytes = qsizetype(8) << 20;

// The heap grown at once, that large pages may back (Linux): address space
// only, until used.
constexpr std::size_t kLargeHeapBytes = std::size_t(128) << 20;
// Its first part, which the start's own blocks fill, stays in small pages.
constexpr std::size_t kStartHeapBytes = std::size_t(8) << 20;
// glibc's own limit on mappings, set again after the heap has grown.
constexpr int kMappingsAtMost = 65536;

// The next kLargeHeapBytes of heap are advised for large pages and kept
// from being trimmed; blocks from glibc's mapping threshold on are mapped,
// so a large block's memory goes back to the system. Call once, first thing
// in main. True when the C library took the settings (glibc on Linux);
// elsewhere nothing changes.
bool adviseHeapForLargePages();
// Gives the freed memory of the heap back to the system (a page and its
// pictures closed); the part grown for large pages is grown again.
void giveBackFreedMemory();

// What the two above know of the heap.
class AdvisedHeap
{
    friend bool adviseHeapForLargePages();
    friend void giveBackFreedMemory();
    // Whether part of the process's heap was grown and advised for large
    // pages: set once by adviseHeapForLargePages, in main before any thread.
    static bool s_advised;
};

// While one lives, freed blocks below 32 MB stay in the heap for the next
// request instead of going back to the system: work that makes and frees
// the same blocks page after page (a site's regeneration: canvas pictures,
// PNG and archive buffers) then reuses their memory rather than faulting
// fresh pages in for each page. The usual threshold is back when the last
// one ends. Any thread; they may nest.
class HeapKeepsLargeBlocks
{
public:
    HeapKeepsLargeBlocks();
    ~HeapKeepsLargeBlocks();
    HeapKeepsLargeBlocks(const HeapKeepsLargeBlocks &) = delete;
    HeapKeepsLargeBlocks &operator=(const HeapKeepsLargeBlocks &) = delete;

private:
    // Guards s_holders: they live on any thread. Process-wide, as the heap's
    // threshold is.
    static std::mutex s_mutex;
    // How many live now; the first sets the threshold, the last restores it.
    static int s_holders;
};

// A new picture of `size` and `format`, uninitialised, in memory of its own
// that huge pages may back when it is large; an ordinary QImage otherwise or
// when that memory cannot be had. Null when no picture can be made.
QImage newPicture(QSize size, QImage::Format format);

// Reads `reader`'s picture into a newPicture when its size and format are
// known beforehand; an ordinary read otherwise. Null when nothing is read.
QImage readPicture(QImageReader &reader);

// Qt refuses to decode a picture of more than 128 MB; a 16-bit photo of 24
// million pixels is 192 MB decoded. Raises that limit, once for the process,
// to what a picture of kPictureReadMiB takes (about 130 million pixels at 8
// bytes each). Any thread.
constexpr int kPictureReadMiB = 1024;
void allowLargePictures();

// Draws `image` smoothly over the top-left `points` of `canvas`, replacing
// what lies there (alpha included), and returns the canvas.
QImage drawnOver(QImage canvas, const QSizeF &points, const QImage &image);

} // namespace picturememory
