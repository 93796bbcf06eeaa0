#include "platform/PictureMemory.h"

#include <QImageReader>
#include <QPainter>

#include <mutex>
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

#if defined(__GLIBC__) && defined(Q_OS_LINUX)
// Grows the heap by kLargeHeapBytes (address space only until used) and
// advises the grown part for large pages. True when the growth came from
// the heap.
bool growAdvisedHeap()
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
    // Mappings again as glibc makes them: blocks from its fixed threshold
    // on (128 KiB once the trim threshold is set) are mapped, not taken
    // from the heap, and go back to the system when freed.
    const bool settings = mallopt(M_MMAP_MAX, kMappingsAtMost) == 1;
    // The start's own blocks (the menus, the font lists, the first window's
    // backing store: some 4 MB) stay in small pages. A large page is cleared
    // whole where it is first used, and on a virtual machine whose memory
    // the host takes back while idle, that costs a start more than the small
    // pages it touches.
    const std::uintptr_t from = (start + kStartHeapBytes + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = after & ~(kLargePage - 1);
    // Only when the block was the heap's growth (not a mapping).
    if (!settings || !(after > before && start >= before - kLargePage && start < after && to > from))
        return false;
    madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    return true;
}
#endif

} // namespace

bool AdvisedHeap::s_advised = false;

bool adviseHeapForLargePages()
{
#if defined(__GLIBC__) && defined(Q_OS_LINUX)
    // The documents a start opens come in large pages where the system has
    // them: a few page faults instead of thousands, and far fewer
    // address-translation misses, each costly on a virtual machine. Opening
    // a 1,000-graphic page to its first paint (`zib PAGE --exit-when-painted`,
    // two pinned cores) takes about 345 ms with it and 527 ms without. Freed,
    // the grown part stays (it is not trimmed away) until giveBackFreedMemory.
    // The only process-wide setting besides: mappings are left to glibc.
    if (mallopt(M_TRIM_THRESHOLD, int(kLargeHeapBytes + (std::size_t(2) << 20))) != 1)
        return false;
    AdvisedHeap::s_advised = growAdvisedHeap();
    return AdvisedHeap::s_advised;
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
    if (AdvisedHeap::s_advised)
        growAdvisedHeap();
#endif
}

std::mutex HeapKeepsLargeBlocks::s_mutex;
int HeapKeepsLargeBlocks::s_holders = 0;

HeapKeepsLargeBlocks::HeapKeepsLargeBlocks()
{
    std::lock_guard lock(s_mutex);
#if defined(__GLIBC__)
    // glibc's highest threshold.
    if (s_holders == 0)
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    ++s_holders;
}

HeapKeepsLargeBlocks::~HeapKeepsLargeBlocks()
{
    std::lock_guard lock(s_mutex);
#if defined(__GLIBC__)
    // glibc's fixed threshold, which the trim threshold set at start keeps.
    if (--s_holders == 0)
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
#else
    --s_holders;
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

namespace {

// Qt's read limit, raised once a process; its flag is kept here.
struct LargePictureLimit
{
    static void raise()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            if (QImageReader::allocationLimit() < kPictureReadMiB)
                QImageReader::setAllocationLimit(kPictureReadMiB);
        });
    }
};

} // namespace

void allowLargePictures()
{
    LargePictureLimit::raise();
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
