#include "platform/PictureMemory.h"

#include <QImageReader>
#include <QPainter>
#include <QMutex>

#include <optional>
#include <vector>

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

bool reuseFreedPictureMemory()
{
#if defined(__GLIBC__)
    // No fresh mappings: a mapped block goes back to the system when freed.
    // glibc still maps when the heap cannot grow.
    const bool heap = mallopt(M_MMAP_MAX, 0) == 1;
    const bool kept = mallopt(M_TRIM_THRESHOLD, int(kKeptBytes)) == 1;
#if defined(Q_OS_LINUX)
    // The heap a start fills (the font lists, the first window's backing
    // store) and the documents after it come in large pages where the system
    // has them: a few page faults instead of thousands, and far fewer
    // address-translation misses, each costly on a virtual machine. The heap
    // is grown once (address space only until used) and the grown part
    // advised, as glibc's own glibc.malloc.hugetlb setting does; the bytes
    // below the first large page are held, never touched, so that the next
    // ones come from it.
    if (heap && kept) {
        constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
        const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
        // Stored through a volatile so that the pair is not optimised away.
        void *volatile block = std::malloc(kLargeHeapBytes);
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        std::free(block);
        const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
        const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
        const std::uintptr_t to = after & ~(kLargePage - 1);
        // Only when the block was the heap's growth (not a mapping).
        if (after > before && start >= before - kLargePage && start < after && to > from) {
            madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
            // The freed block is the top of the heap again: a block ending
            // at the large page takes its start, kept for the process's life.
            if (from - start > 4 * sizeof(std::size_t))
                g_heldBelowLargePages = std::malloc(from - start - 2 * sizeof(std::size_t));
        }
    }
#endif
    return heap && kept;
#else
    return false;
#endif
}

namespace {

#if defined(Q_OS_LINUX)
struct Mapping
{
    void *address;
    std::size_t bytes;
};

// Mappings of pictures let go, kept for the next pictures (a photo grid
// reads every photo into a picture of the same size): at most kKeptBytes.
struct Pool
{
    QMutex lock;
    std::vector<Mapping> free;
    std::size_t bytes = 0;
};

Pool &pool()
{
    // Never destroyed: pictures may be let go during the exit.
    static Pool *p = new Pool;
    return *p;
}

// A kept mapping of `bytes` or a little more, taken from the pool.
std::optional<Mapping> takeKept(std::size_t bytes)
{
    Pool &p = pool();
    QMutexLocker guard(&p.lock);
    for (auto it = p.free.begin(); it != p.free.end(); ++it) {
        if (it->bytes >= bytes && it->bytes - bytes <= bytes / 4) {
            const Mapping m = *it;
            p.free.erase(it);
            p.bytes -= m.bytes;
            return m;
        }
    }
    return std::nullopt;
}

void release(void *info)
{
    auto *m = static_cast<Mapping *>(info);
    {
        Pool &p = pool();
        QMutexLocker guard(&p.lock);
        if (p.bytes + m->bytes <= kKeptBytes) {
            p.free.push_back(*m);
            p.bytes += m->bytes;
            delete m;
            return;
        }
    }
    munmap(m->address, m->bytes);
    delete m;
}

std::optional<Mapping> mapped(std::size_t bytes)
{
    if (std::optional<Mapping> kept = takeKept(bytes))
        return kept;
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

std::size_t keptBytes()
{
#if defined(Q_OS_LINUX)
    Pool &p = pool();
    QMutexLocker guard(&p.lock);
    return p.bytes;
#else
    return 0;
#endif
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
