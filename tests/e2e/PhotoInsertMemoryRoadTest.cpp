// Eighty camera photos of 4000 x 3000 chosen at once in Add New >
// Photo... of a saved design, as a user adds a day's pictures: the window
// keeps painting and shows how far it is while they go in, the process's
// peak resident memory stays within a gigabyte, and the saved design holds
// every photo's file and shows each when it is opened again. Runs in a
// process of its own, so the peak is this road's.
#include "RoadTest.h"
#include "MadePhoto.h"
#include "PeakMemory.h"

#include "model/SKTImage.h"
#include "pagefile/PageFileRead.h"
#include "platform/PictureMemory.h"
#include "window/dialogs/ProgressWindow.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>

using namespace e2e;

namespace {

// Enough that photos held whole (48 MB each) would pass the limit four times
// over.
constexpr int kInsertPhotos = 80;
constexpr int kDistinct = 4;
// 1 GB.
constexpr double kInsertPeakLimitMiB = 1e9 / (1 << 20);

// Paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class PhotoInsertMemoryRoad : public RoadTest
{
};

TEST_F(PhotoInsertMemoryRoad, EightyCameraPhotosFromAddNewPhotoStayWithinAGigabyteAndShowProgress)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("unzip"));
    picturememory::adviseHeapForLargePages();
    Road road(QStringLiteral("photo-insert-memory"));
    const QString photos = root + QStringLiteral("/Camera");
    QDir().mkpath(photos);
    QStringList paths;
    for (int i = 0; i < kInsertPhotos; ++i) {
        const QString path = photos + QStringLiteral("/IMG_%1.jpg").arg(6000 + i);
        if (i < kDistinct)
            ASSERT_TRUE(writeCameraPhoto(path, i + 1));
        else
            ASSERT_TRUE(QFile::copy(paths.at(i % kDistinct), path));
        paths << path;
    }
    std::printf("photo file: %lld bytes\n", QFileInfo(paths.first()).size());
    ASSERT_GT(QFileInfo(paths.first()).size(), 500 * 1000) << "photos of a camera's grain";
    ASSERT_TRUE(resetPeakResident()) << "the peak cannot be started over";

    SKTWindowController *w = newDesign(road, QStringLiteral("Hierra Pro"));
    ASSERT_NE(w, nullptr);
    // A saved design: the photos' files go beside it as they are added.
    const QString saved = saveDesignFirst(w, QStringLiteral("Photos"));
    ASSERT_FALSE(saved.isEmpty()) << "Save wrote nothing";

    // While the photos go in: how often the main loop turns, what the
    // progress window says, and how often the canvas paints.
    PaintCounter counter;
    w->graphicView()->installEventFilter(&counter);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QStringList progress;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ticks++ > 0)
            longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.restart();
        if (ProgressIndicatorWindowController *c = ProgressIndicatorWindowController::current(); c && c->isVisible())
            progress << c->statusText();
    });
    const SKTGraphicList before = w->document()->graphics();
    FilePanel::queueAnswer(paths);
    QElapsedTimer took;
    took.start();
    watch.start();
    sinceTick.start();
    choose(w, QStringLiteral("Add New"), QStringLiteral("Photo..."));
    watch.stop();
    const qint64 insertMs = took.elapsed();
    const int paintsDuring = counter.paints;
    w->graphicView()->removeEventFilter(&counter);
    int placed = 0;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        placed += !before.contains(g) && std::dynamic_pointer_cast<SKTImage>(g) != nullptr;
    ASSERT_EQ(placed, kInsertPhotos) << alertTitles().join(u';').toStdString();
    EXPECT_GE(ticks, 5) << "the main loop did not turn while the photos went in";
    EXPECT_LE(longestGap, testsupport::scaledMs(1000)) << "the window stood still";
    EXPECT_GE(paintsDuring, 3) << "the canvas did not paint while the photos went in";
    EXPECT_TRUE(progress.filter(QRegularExpression(QStringLiteral("^Please wait: \\d+/%1 completed$").arg(kInsertPhotos)))
                    .size()
                >= 2)
        << progress.join(u';').toStdString();
    road.shot(w, QStringLiteral("photos-added"));

    choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    Road::settle();
    const double peak = peakResidentMiB();
    RecordProperty("peak_resident_MiB", QString::number(peak, 'f', 1).toStdString());
    std::printf("%d photos through Add New > Photo...: %lld ms, longest gap %lld ms, peak %.1f MiB\n", kInsertPhotos,
                insertMs, longestGap, peak);
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, kInsertPeakLimitMiB);

    // The design's package holds each photo's file; read again, it shows each.
    const auto listing = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-l"), saved});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.constData();
    EXPECT_EQ(QString::fromUtf8(listing.out).count(QRegularExpression(QStringLiteral("image\\d+o\\.JPG"))), kInsertPhotos);
    const qint64 savedMs = took.restart();
    SKTDocument reread;
    QString error;
    ASSERT_TRUE(PageFileRead(reread).readFromURL(saved, &error)) << error.toStdString();
    int shown = 0;
    for (const SKTGraphicPtr &g : reread.images())
        if (const auto image = std::dynamic_pointer_cast<SKTImage>(g); image && !image->contents().isNull()
            && image->fullPictureSize() == QSize(4000, 3000))
            ++shown;
    EXPECT_EQ(shown, kInsertPhotos);
    std::printf("save %lld ms, read again %lld ms\n", savedMs - insertMs, took.elapsed());
}
