// Chronalia's collection of 20 distinct camera photos of 4000 x 3000, all
// of one day, added as a user adds them (Photos > Select Photos Folder...,
// the summary's Next, the Add Photo Settings window), the day page opened
// from its tile, exported as a page folder and the whole collection
// exported: every copy holds each photo's own bytes as its original, and
// the process's peak resident memory stays within what a desktop can
// spare. Runs in a process of its own, so the peak is this road's.
#include "RoadTest.h"
#include "MadePhoto.h"

#include "model/SKTImage.h"
#include "platform/PictureMemory.h"
#include "window/media/AddPhotoSettingsWindowController.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

using namespace e2e;

namespace {

constexpr int kPhotos = 20;
constexpr double kPeakLimitMiB = 300;

// Peak resident set of this process (VmHWM), in MiB; -1 when unknown.
double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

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

// Starts the peak over from the memory in use now (Linux 4.0 on), so that
// the peak is the road's and not the making of its photos.
bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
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
    for (int i = 0; i < kPhotos; ++i) {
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
    ASSERT_EQ(names.size(), kPhotos);
    ASSERT_GT(total, kPhotos * qint64(1500) * 1000) << "photos as large as a camera's";
    ASSERT_TRUE(resetPeakResident()) << "the peak cannot be started over";

    SKTWindowController *w = makeSite(road, QStringLiteral("Chronalia"), QStringLiteral("Summer"),
                                      QStringLiteral("Blank.varudid"));
    ASSERT_NE(w, nullptr);
    Alert::clearRecorded();
    FilePanel::queueAnswer(photos);
    Alert::queueResponse(Alert::FirstButton); // Summary: Next
    choose(w, QStringLiteral("Photos"), QStringLiteral("Select Photos Folder..."));
    ASSERT_TRUE(Road::waitFor([] {
        return AddPhotoSettingsWindowController::shared() && AddPhotoSettingsWindowController::shared()->isVisible();
    }, 20000)) << alertTitles().join(u';').toStdString();
    AddPhotoSettingsWindowController *settings = AddPhotoSettingsWindowController::shared();
    if (!settings->thumbnailCheckbox->isChecked())
        Road::click(settings->thumbnailCheckbox);
    Alert::queueResponse(Alert::SecondButton); // Photos Added To Collection: Not right now
    Road::click(settings->addButton);
    ASSERT_TRUE(Road::waitFor([] { return alertTitles().contains(QStringLiteral("Photos Added To Collection")); }, 240000))
        << alertTitles().join(u';').toStdString();
    Road::settle();

    // The day page from its tile, as the user goes back to it.
    const QString day = QStringLiteral("20250809");
    Road::click(tile(w, day + QStringLiteral(".varudid")));
    ASSERT_TRUE(Road::waitFor([&] { return QFileInfo(w->document()->fileURL()).completeBaseName() == day; }));
    int placed = 0;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        placed += std::dynamic_pointer_cast<SKTImage>(g) != nullptr;
    EXPECT_EQ(placed, kPhotos);
    w->graphicView()->repaint();
    Road::settle();
    road.shot(w, QStringLiteral("day-page"));

    // The page folder and the whole collection, through the File menu.
    const QString pageExport = root + QStringLiteral("/page export");
    QDir().mkpath(pageExport);
    FilePanel::queueAnswer(pageExport);
    Alert::queueResponse(Alert::SecondButton); // Export Complete: OK
    choose(w, QStringLiteral("File"), QStringLiteral("Export Page to Folder..."));
    ASSERT_TRUE(alertTitles().contains(QStringLiteral("Export Complete"))) << alertTitles().join(u';').toStdString();
    const QString collectionExport = root + QStringLiteral("/collection export");
    QDir().mkpath(collectionExport);
    bool ended = false, exported = false;
    auto watch = QObject::connect(w->publishCommands(), &PublishCommands::siteExportEnded, [&](bool ok) {
        ended = true;
        exported = ok;
    });
    FilePanel::queueAnswer(collectionExport);
    Alert::queueResponse(Alert::SecondButton);
    choose(w, QStringLiteral("File"), QStringLiteral("Export Entire Collection"));
    ASSERT_TRUE(Road::waitFor([&] { return ended; }, 120000));
    QObject::disconnect(watch);
    ASSERT_TRUE(exported) << alertTitles().join(u';').toStdString();
    const QStringList made = QDir(collectionExport).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1);

    // Each photo's bytes are the original of one picture of the day, in
    // both copies; the page shows each from a copy of about its size.
    for (const QString &folder : {pageExport + u'/' + day, collectionExport + u'/' + made.first() + u'/' + day}) {
        SCOPED_TRACE(folder.toStdString());
        QList<QByteArray> originals;
        for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("image*o.JPG")}, QDir::Files))
            originals << digest(testsupport::readFile(f.absoluteFilePath()));
        ASSERT_EQ(originals.size(), kPhotos);
        for (int i = 0; i < kPhotos; ++i)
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
    EXPECT_LE(peak, kPeakLimitMiB);
}
