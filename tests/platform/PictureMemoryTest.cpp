// Pictures read into memory of their own are the pictures an ordinary read
// gives, and behave as any QImage: copies share, a change detaches, and the
// memory outlives the reader.
#include <gtest/gtest.h>
#include "platform/PictureMemory.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

#include <malloc.h>
#include <unistd.h>
#include <thread>

namespace {

QImage gradient(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(20, 80, 160, format == QImage::Format_ARGB32 ? 90 : 255));
    g.setColorAt(1, QColor(230, 160, 60));
    p.fillRect(image.rect(), g);
    p.end();
    return image.convertToFormat(format);
}

} // namespace

TEST(PictureMemory, ReadPicturesAreTheOrdinaryReadAndBehaveAsAnyPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *file;
        QSize size;
        QImage::Format format;
        const char *type;
    } const cases[] = {
        {"large.jpg", {2600, 1700}, QImage::Format_RGB32, "JPG"},     // memory of its own
        {"small.jpg", {300, 200}, QImage::Format_RGB32, "JPG"},       // an ordinary picture
        {"grey.jpg", {3000, 3000}, QImage::Format_Grayscale8, "JPG"}, // one byte a pixel
        {"odd.png", {2049, 1031}, QImage::Format_ARGB32, "PNG"},      // padded lines, transparency
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QLatin1String(c.file));
        ASSERT_TRUE(gradient(c.size, c.format).save(path, c.type));
        const QImage plain = QImageReader(path).read();
        ASSERT_FALSE(plain.isNull());

        QImage picture;
        {
            QImageReader reader(path);
            picture = picturememory::readPicture(reader);
        }
        ASSERT_EQ(picture.size(), plain.size());
        EXPECT_EQ(picture.format(), plain.format());
        EXPECT_EQ(picture, plain);

        // A copy shares; changing it leaves the read picture alone.
        QImage copy = picture;
        copy.setPixel(0, 0, qRgb(1, 2, 3));
        EXPECT_EQ(picture, plain);
        EXPECT_NE(copy, plain);
        // The picture can be drawn on, as an ordinary one.
        QImage expected = plain.copy();
        for (QImage *target : {&picture, &expected}) {
            QPainter p(target);
            p.fillRect(QRect(0, 0, 10, 10), Qt::red);
        }
        EXPECT_EQ(picture, expected);
        EXPECT_NE(picture, plain);

        // Read again, the same picture.
        picture = QImage();
        QImageReader again(path);
        EXPECT_EQ(picturememory::readPicture(again), plain);
    }

    // Nothing to read gives a null picture.
    QImageReader missing(dir.filePath(QStringLiteral("missing.jpg")));
    EXPECT_TRUE(picturememory::readPicture(missing).isNull());
    QByteArray junk("not a picture");
    QBuffer buffer(&junk);
    QImageReader broken(&buffer);
    EXPECT_TRUE(picturememory::readPicture(broken).isNull());
}

TEST(PictureMemory, NewPicturesHaveTheirSizeAndFormat)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
                                        QImage::Format_Grayscale8}) {
        for (const QSize size : {QSize(4001, 3000), QSize(64, 48)}) {
            SCOPED_TRACE(::testing::Message() << "format " << int(format) << " " << size.width());
            QImage picture = picturememory::newPicture(size, format);
            ASSERT_FALSE(picture.isNull());
            EXPECT_EQ(picture.size(), size);
            EXPECT_EQ(picture.format(), format);
            picture.fill(Qt::darkCyan);
            QImage ordinary(1, 1, format);
            ordinary.fill(Qt::darkCyan);
            EXPECT_EQ(picture.pixel(0, 0), ordinary.pixel(0, 0));
            EXPECT_EQ(picture.pixel(size.width() - 1, size.height() - 1), ordinary.pixel(0, 0));
        }
    }
    EXPECT_TRUE(picturememory::newPicture(QSize(0, 10), QImage::Format_RGB32).isNull());
    EXPECT_TRUE(picturememory::newPicture(QSize(10, 10), QImage::Format_Invalid).isNull());
}

namespace {

struct HeapMap
{
    // Each [heap] part: the advice splits the heap into several.
    QList<QPair<quintptr, quintptr>> parts;
    QList<QPair<quintptr, quintptr>> advisedParts;
    qulonglong advisedBytes = 0;
    bool holds(quintptr at) const
    {
        return std::any_of(parts.cbegin(), parts.cend(), [&](const auto &p) { return at >= p.first && at < p.second; });
    }
};

// Each mapping's head line is followed by its fields; "VmFlags" ends them
// and "hg" there is the advice.
HeapMap readHeapMap()
{
    HeapMap map;
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return map;
    bool inHeap = false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.first().contains('-') && line.endsWith("[heap]")) {
            const QList<QByteArray> range = fields.first().split('-');
            map.parts.append({range.value(0).toULongLong(nullptr, 16), range.value(1).toULongLong(nullptr, 16)});
            inHeap = true;
        } else if (fields.first() == "VmFlags:") {
            if (inHeap && fields.contains("hg")) {
                map.advisedParts.append(map.parts.last());
                map.advisedBytes += map.parts.last().second - map.parts.last().first;
            }
            inHeap = false;
        }
    }
    return map;
}

} // namespace

// The settings are made once, first thing in a process: a process of its own
// (this test run again) makes them and reads its own memory map. The part the
// start fills first stays in small pages. Once the advised part is in use, a photo-sized block is a mapping of its own, given
// back when freed, not more heap.
TEST(PictureMemory, TheHeapAStartGrowsIsAdvisedForLargePages)
{
    if (testsupport::ranInOwnProcess("ZIB_TEST_HEAP_CHILD"))
        return;
    const auto top = reinterpret_cast<quintptr>(sbrk(0));
    ASSERT_TRUE(picturememory::adviseHeapForLargePages());
    const HeapMap grown = readHeapMap();
    ASSERT_FALSE(grown.advisedParts.isEmpty());
    // All of the growth but its start's part and the large pages cut at its
    // two ends.
    constexpr quintptr largePage = quintptr(2) << 20;
    EXPECT_GE(grown.advisedBytes,
              picturememory::kLargeHeapBytes - picturememory::kStartHeapBytes - 2 * largePage);
    EXPECT_GE(grown.advisedParts.first().first + largePage, top + picturememory::kStartHeapBytes)
        << "the start's own part of the heap is advised";

    // Photo-sized blocks fill the heap's free top (glibc serves a block
    // from it while it fits); the first that does not fit is mapped.
    const std::size_t photoBytes = std::size_t(24) << 20;
    QList<void *> photos;
    bool mapped = false;
    for (std::size_t held = 0; held <= picturememory::kLargeHeapBytes && !mapped; held += photoBytes) {
        void *photo = std::malloc(photoBytes);
        ASSERT_NE(photo, nullptr);
        photos.append(photo);
        mapped = !readHeapMap().holds(reinterpret_cast<quintptr>(photo));
    }
    const HeapMap full = readHeapMap();
    for (void *photo : std::as_const(photos))
        std::free(photo);
    EXPECT_TRUE(mapped) << "every photo-sized block came from the heap";
    EXPECT_EQ(full.parts.last().second, grown.parts.last().second) << "the heap grew past its advised part";
}

// Work that frees and makes the same blocks page after page keeps them in
// the heap while a holder lives (no mapping faulted in afresh each time);
// once the last of nested holders ends, a block the heap cannot serve is
// mapped again, as the start's settings have it. On a thread of its own, as
// a regeneration's workers are: its heap starts small.
TEST(PictureMemory, LargeBlocksStayInTheHeapWhileAHolderLives)
{
    if (testsupport::ranInOwnProcess("ZIB_TEST_KEPT_BLOCKS_CHILD"))
        return;
    picturememory::adviseHeapForLargePages();
    // Mapped blocks are counted by the C library; a block served from the
    // heap adds none.
    auto mapsABlock = [](std::size_t bytes) {
        const std::size_t before = mallinfo2().hblks;
        void *volatile block = std::malloc(bytes);
        const std::size_t during = mallinfo2().hblks;
        std::free(block);
        return during > before;
    };
    constexpr std::size_t kib = 1024, mib = kib * kib;
    std::thread worker([&] {
        EXPECT_TRUE(mapsABlock(640 * kib)); // a 400×400 thumbnail's picture
        {
            const picturememory::HeapKeepsLargeBlocks outer;
            {
                const picturememory::HeapKeepsLargeBlocks inner;
                EXPECT_FALSE(mapsABlock(640 * kib));
            }
            EXPECT_FALSE(mapsABlock(8 * mib)) << "the inner holder's end gave the blocks back";
        }
        EXPECT_TRUE(mapsABlock(16 * mib));
    });
    worker.join();
}
