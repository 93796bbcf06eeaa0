#include "platform/PictureMemory.h"

#include <QImageReader>
#include <QPainter>

#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#endif

namespace picturememory {

namespace {

// Volatile: only ever written, it must not be optimised away with its block.
void *volatile g_heldBelowLargePages = nullptr;

} // namespace

namespace {

#if defined(__GLIBC__) && defined(Q_OS_LINUX)
bool g_heapAdvised = false;

// Grows the heap by kLargeHeapBytes (address space only until used) and
// advises the grown part for large pages; with `holdBelow` the bytes below
// its first large page are held, never touched, so that the next blocks
// come from the advised part. True when the growth came from the heap.
bool growAdvisedHeap(bool holdBelow)
{
    // The growth must come from the heap, not a mapping of its own.
    if (mallopt(M_MMAP_MAX, 0) != 1)
        return false;
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Stored through a volatile so that the pair is not optimised away.
    void *volatile block = std::malloc(kLargeHeapBytes);
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Once the grown part is in use, blocks of a photo's size get mappings
    // again instead of growing the heap, and go back to the system when
    // freed.
    const bool settings = mallopt(M_MMAP_MAX, kMappingsAtMost) == 1 && mallopt(M_MMAP_THRESHOLD, int(kLargeBytes)) == 1;
    const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = after & ~(kLargePage - 1);
    // Only when the block was the heap's growth (not a mapping).
    if (!settings || !(after > before && start >= before - kLargePage && start < after && to > from))
        return false;
    madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    // The freed block is the top of the heap again: a block ending at the
    // large page takes its start, kept for the process's life.
    if (holdBelow && from - start > 4 * sizeof(std::size_t))
        g_heldBelowLargePages = std::malloc(from - start - 2 * sizeof(std::size_t));
    return true;
}
#endif

} // namespace

bool adviseHeapForLargePages()
{
#if defined(__GLIBC__) && defined(Q_OS_LINUX)
    // The heap a start fills (the font lists, the first window's backing
    // store) and the documents after it come in large pages where the system
    // has them: a few page faults instead of thousands, and far fewer
    // address-translation misses, each costly on a virtual machine. This pays
    // in bench_app (the start: about 900 fewer page faults) and in
    // bench_canvas, bench_inspector and bench_pagefile_reader (30-40 %), as
    // glibc's own glibc.malloc.hugetlb setting does. Freed, the grown part
    // stays (it is not trimmed away) until giveBackFreedMemory.
    if (mallopt(M_TRIM_THRESHOLD, int(kLargeHeapBytes + (std::size_t(2) << 20))) != 1)
        return false;
    g_heapAdvised = growAdvisedHeap(true);
    return g_heapAdvised;
#else
    return false;
#endif
}

void giveBackFreedMemory()
{
#if defined(__GLIBC__) && defined(Q_OS_LINUX)
    // Every freed page of the heap goes back to the system, the top with
    // it; the heap is then grown and advised again for the pages to come.
    malloc_trim(0);
    if (g_heapAdvised)
        growAdvisedHeap(false);
#endif
}

namespace {

#if defined(Q_OS_LINUX)
struct Mapping
{
    void *address;
    std::size_t bytes;
};

void release(void *info)
{
    auto *m = static_cast<Mapping *>(info);
    munmap(m->address, m->bytes);
    delete m;
}

std::optional<Mapping> mapped(std::size_t bytes)
{
    void *address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return std::nullopt;
    // Advice only: without huge pages the memory is still good.
    madvise(address, bytes, MADV_HUGEPAGE);
    return Mapping{address, bytes};
}
#endif

} // namespace

QImage newPicture(QSize size, QImage::Format format)
{
    if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid)
        return {};
#if defined(Q_OS_LINUX)
    const qint64 bits = QImage::toPixelFormat(format).bitsPerPixel();
    // QImage lines are whole 32-bit words.
    const qint64 line = ((qint64(size.width()) * bits + 31) / 32) * 4;
    const qint64 bytes = line * size.height();
    if (bits > 0 && line <= INT_MAX && bytes >= kLargeBytes && bytes / line == size.height()) {
        if (const std::optional<Mapping> m = mapped(std::size_t(bytes))) {
            auto *mapping = new Mapping(*m);
            QImage picture(static_cast<uchar *>(mapping->address), size.width(), size.height(), qsizetype(line), format,
                           release, mapping);
            if (!picture.isNull())
                return picture;
            release(mapping);
        }
    }
#endif
    return QImage(size, format);
}

QImage readPicture(QImageReader &reader)
{
    QImage picture;
    // A decoder given a picture of the size and format it makes fills that
    // picture; any other it replaces.
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && format != QImage::Format_Invalid && !reader.scaledSize().isValid()
        && !reader.clipRect().isValid() && !reader.scaledClipRect().isValid())
        picture = newPicture(size, format);
    if (!reader.read(&picture))
        return {};
    return picture;
}

QImage drawnOver(QImage canvas, const QSizeF &points, const QImage &image)
{
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), points), image);
    painter.end();
    return canvas;
}

} // namespace picturememory
