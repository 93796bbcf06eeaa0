#include "platform/PictureMemory.h"

#include <QImageReader>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace picturememory {

bool reuseFreedPictureMemory()
{
#if defined(__GLIBC__)
    // No fresh mappings: a mapped block goes back to the system when freed.
    // glibc still maps when the heap cannot grow.
    const bool heap = mallopt(M_MMAP_MAX, 0) == 1;
    const bool kept = mallopt(M_TRIM_THRESHOLD, int(kKeptBytes)) == 1;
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

void unmap(void *info)
{
    auto *m = static_cast<Mapping *>(info);
    munmap(m->address, m->bytes);
    delete m;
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
        void *address = mmap(nullptr, std::size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address != MAP_FAILED) {
            // Advice only: without huge pages the memory is still good.
            madvise(address, std::size_t(bytes), MADV_HUGEPAGE);
            auto *mapping = new Mapping{address, std::size_t(bytes)};
            QImage picture(static_cast<uchar *>(address), size.width(), size.height(), qsizetype(line), format, unmap,
                           mapping);
            if (!picture.isNull())
                return picture;
            unmap(mapping);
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

} // namespace picturememory
