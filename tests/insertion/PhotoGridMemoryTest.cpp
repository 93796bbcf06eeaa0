// Twenty camera photos placed in a photo grid: the page holds what its cells
// show, not the photos, and closing it gives the memory back; the originals
// beside the page and what a save writes stay the full photos.
#include "InsertionTestSupport.h"
#include "MadePhoto.h"

#include "htmlgen/PageGenerator.h"
#include "model/SKTGalleryGrid.h"
#include "platform/PictureMemory.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <memory>

#include <unistd.h>

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

// The limits a user meets for 4000 x 3000 photos (300 MB with the page
// open), scaled to these photos' size.
TEST(PhotoGridMemory, TwentyPhotosHoldWhatTheCellsShowAndGoWithThePage)
{
    if (testsupport::ranInOwnProcess("ZIB_TEST_PHOTO_GRID_MEMORY", "1", 120000))
        return;
    // As the application starts.
    picturememory::adviseHeapForLargePages();
    const QSize size(3000, 2000);
    const double scale = double(size.width() * size.height()) / (4000.0 * 3000.0);
    QTemporaryDir photos;
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths << photos.filePath(QStringLiteral("photo%1.jpg").arg(i));
        ASSERT_TRUE(madePhoto(size, i + 1, false).save(paths.last(), "JPG", 80));
    }

    auto page = std::make_unique<instest::Page>();
    page->doc.setTempSavePathLocal(page->temp.path() + QStringLiteral("/pw"));
    QImage screen(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    const qint64 before = residentBytes();
    ASSERT_GT(before, 0);

    auto grid = page->inserter.addImageGallery_drag(QPointF(0, 0));
    ASSERT_TRUE(grid);
    grid->setBounds(QRectF(0, 0, 800, 800));
    grid->setNumOfGalleryColumns(4);
    grid->setNumOfGalleryRows(5);
    page->inserter.setSelectedGalleryGrid(grid);
    page->inserter.setLastTouchPoint(QPointF(10, 10));
    page->inserter.proceedsToAddGalleryImages(paths);
    ASSERT_EQ(grid->imageArray().size(), 20);
    {
        QPainter painter(&screen);
        grid->drawContentsInView(&painter, false);
    }
    const qint64 open = residentBytes();
    EXPECT_LE(open, qint64(300.0 * scale * 1048576)) << "before " << before / 1048576 << " MiB";

    // What the canvas does not draw comes from the originals: each one the
    // whole photo, and a save keeps it as it is.
    for (const TransformViewPtr &record : grid->imageArray()) {
        EXPECT_LE(record->image().width(), 2 * 200);
        EXPECT_EQ(QImageReader(record->originalImagePath()).size(), size);
        EXPECT_EQ(record->fullImage().size(), size);
    }
    const QString original = grid->imageArray().first()->originalImagePath();
    const QByteArray bytes = testsupport::readFile(original);
    PageGenerator::generateSourceCode(page->doc, page->doc.pageName(), false, true);
    EXPECT_EQ(testsupport::readFile(original), bytes);

    grid.reset();
    page.reset();
    // As a page window does once it has closed.
    picturememory::giveBackFreedMemory();
    const qint64 closed = residentBytes();
    EXPECT_LE(closed, qint64(1.3 * before)) << "open " << open / 1048576 << " MiB, before " << before / 1048576
                                            << " MiB";
}
