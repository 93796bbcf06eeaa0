// Chronalia's collection of 20 distinct camera photos of 4000 x 3000, all
// of one day, added as a user adds them (Photos > Select Photos Folder...,
// the summary's Next, the Add Photo Settings window), the day page opened
// from its tile, exported as a page folder and the whole collection
// exported: every copy holds each photo's own bytes as its original, and
// the process's peak resident memory stays within what a desktop can
// spare. Runs in a process of its own, so the peak is this road's.
#include "RoadTest.h"
#include "PeakMemory.h"
#include "MadePhoto.h"

#include "model/SKTImage.h"
#include "platform/PictureMemory.h"

#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

using namespace e2e;

namespace {

constexpr int kCollectionPhotos = 20;
constexpr double kCollectionPeakLimitMiB = 300;

// A sensor's grain as a tile, laid over each photo: JPEGs as large as a
// camera's for a fraction of the cost of noise drawn pixel by pixel.
QImage grainTile()
{
    QImage tile(509, 499, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < tile.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(tile.scanLine(y));
        for (int x = 0; x < tile.width(); ++x) {
            const quint32 r = random.generate();
            line[x] = qRgba(r & 255, (r >> 8) & 255, (r >> 16) & 255, 40);
        }
    }
    return tile;
}

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The photos, oldest first, each with the digest of its file's bytes.
QStringList writePhotos(const QString &folder, QList<QByteArray> *digests, qint64 *total)
{
    QDir().mkpath(folder);
    const QImage grain = grainTile();
    QStringList names;
    for (int i = 0; i < kCollectionPhotos; ++i) {
        QImage photo = madePhoto(QSize(4000, 3000), 11 + i, false);
        {
            QPainter p(&photo);
            p.drawTiledPixmap(photo.rect(), QPixmap::fromImage(grain), QPoint(i * 37, i * 53));
        }
        const QString name = QStringLiteral("IMG_%1.jpg").arg(4100 + i);
        const QString path = folder + u'/' + name;
        if (!photo.save(path, "JPG", 92))
            return {};
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite)
            || !f.setFileTime(QDateTime(QDate(2025, 8, 9), QTime(9, 0).addSecs(60 * i)), QFileDevice::FileModificationTime))
            return {};
        const QByteArray bytes = f.readAll();
        *total += bytes.size();
        *digests << digest(bytes);
        names << name;
    }
    return names;
}

} // namespace

using PhotoCollectionMemoryRoad = RoadTest;

TEST_F(PhotoCollectionMemoryRoad, TwentyCameraPhotosKeepTheirBytesWithinThreeHundredMegabytes)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("zip"));
    ZIB_REQUIRE_PROGRAM(QStringLiteral("unzip"));
    // The heap as the application sets it up first thing.
    picturememory::adviseHeapForLargePages();
    Road road(QStringLiteral("photo-collection-memory"));
    QList<QByteArray> photoDigests;
    qint64 total = 0;
    const QString photos = root + QStringLiteral("/Camera");
    const QStringList names = writePhotos(photos, &photoDigests, &total);
    ASSERT_EQ(names.size(), kCollectionPhotos);
    ASSERT_GT(total, kCollectionPhotos * qint64(1500) * 1000) << "photos as large as a camera's";
    ASSERT_TRUE(resetPeakResident()) << "the peak cannot be started over";

    SKTWindowController *w = makeSite(road, QStringLiteral("Chronalia"), QStringLiteral("Summer"),
                                      QStringLiteral("Blank.varudid"));
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(addPhotosFrom(road, w, photos, false));
    ASSERT_TRUE(waitForPhotosAdded(240000)) << alertTitles().join(u';').toStdString();

    // The day page from its tile, as the user goes back to it.
    const QString day = QStringLiteral("20250809");
    ASSERT_NO_FATAL_FAILURE(openFromTile(w, day + QStringLiteral(".varudid")));
    int placed = 0;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        placed += std::dynamic_pointer_cast<SKTImage>(g) != nullptr;
    EXPECT_EQ(placed, kCollectionPhotos);
    w->graphicView()->repaint();
    Road::settle();
    road.shot(w, QStringLiteral("day-page"));

    // The page folder and the whole collection, through the File menu.
    QString pageExport, collectionExport;
    ASSERT_NO_FATAL_FAILURE(exportCopies(w, QStringLiteral("Export Entire Collection"), &pageExport, &collectionExport));

    // Each photo's bytes are the original of one picture of the day, in
    // both copies; the page shows each from a copy of about its size.
    for (const QString &folder : {pageExport + u'/' + day, collectionExport + u'/' + day}) {
        SCOPED_TRACE(folder.toStdString());
        QList<QByteArray> originals;
        for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("image*o.JPG")}, QDir::Files))
            originals << digest(testsupport::readFile(f.absoluteFilePath()));
        ASSERT_EQ(originals.size(), kCollectionPhotos);
        for (int i = 0; i < kCollectionPhotos; ++i)
            EXPECT_TRUE(originals.contains(photoDigests.at(i))) << names.at(i).toStdString() << " not kept as it was";
        for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("image*@2x.JPG")}, QDir::Files)) {
            const QSize size = QImageReader(f.absoluteFilePath()).size();
            EXPECT_EQ(size, QSize(400, 300)) << f.fileName().toStdString();
        }
    }

    const double peak = peakResidentMiB();
    RecordProperty("peak_resident_MiB", QString::number(peak, 'f', 1).toStdString());
    std::printf("peak resident memory of the road: %.1f MiB\n", peak);
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, kCollectionPeakLimitMiB);
}
