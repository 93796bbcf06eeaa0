// A hundred camera photos added at once to a saved design, then File >
// Save, as a user saves a day's pictures: the window keeps its events
// through the insert and the save, and the saved design holds every photo's
// own file, byte for byte, and the copies the edition writes of them.
#include "RoadTest.h"
#include "MadePhoto.h"

#include "model/PictureFileRead.h"
#include "canvas/SKTGraphicView.h"
#include "model/SKTImage.h"
#include "platform/PictureMemory.h"
#include "platform/ZipArchive.h"
#include "window/dialogs/ProgressWindow.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QRegularExpression>

#include <cstdio>

using namespace e2e;

namespace {

constexpr int kSavePhotos = 100;
constexpr int kSaveDistinct = 4;

struct SaveEdition
{
    const char *edition;
    // Whether its saves write a retina copy of each photo beside the original.
    bool writesCopies;
};

// The longest the main loop goes without turning while it is watched.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The first turn counts from start(), the moment the key goes.
            ++m_ticks;
            m_longest = std::max(m_longest, m_since.elapsed());
            m_since.restart();
        });
    }
    void start()
    {
        m_ticks = 0;
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        // The stretch since the last turn counts too.
        return std::max(m_longest, m_since.elapsed());
    }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

// `count` camera photos in `folder`, a few distinct ones (made from
// `first` on) copied over and over, as a day's pictures; empty on a failure.
QStringList cameraPhotos(const QString &folder, int count, int first)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(5000 + i);
        if (!(i < kSaveDistinct ? writeCameraPhoto(path, first + i) : QFile::copy(paths.at(i % kSaveDistinct), path)))
            return {};
        paths << path;
    }
    return paths;
}

} // namespace

class PhotoSaveRoad : public RoadTest, public ::testing::WithParamInterface<SaveEdition>
{
};

TEST_P(PhotoSaveRoad, AHundredCameraPhotosThenSaveKeepTheWindowAnsweringAndEveryOriginal)
{
    picturememory::adviseHeapForLargePages();
    Road road(QStringLiteral("photo-save"));
    const QStringList paths = cameraPhotos(root + QStringLiteral("/Camera"), kSavePhotos, 11);
    ASSERT_EQ(paths.size(), kSavePhotos);
    QList<QByteArray> distinct;
    for (int i = 0; i < kSaveDistinct; ++i) {
        QFile f(paths.at(i));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        distinct << f.readAll();
    }

    SKTWindowController *w = newDesign(road, QString::fromLatin1(GetParam().edition));
    ASSERT_NE(w, nullptr);
    const QString saved = saveDesignFirst(w, QStringLiteral("Photos"));
    ASSERT_FALSE(saved.isEmpty()) << "Save wrote nothing";

    LoopWatch watch;
    const qint64 decodesBefore = picturefile::Decodes::soFar();
    FilePanel::queueAnswer(paths);
    QElapsedTimer took;
    took.start();
    watch.start();
    choose(w, QStringLiteral("Add New"), QStringLiteral("Photo..."));
    const qint64 insertGap = watch.stop();
    const qint64 insertMs = took.restart();
    ASSERT_EQ(w->document()->images().size(), kSavePhotos) << alertTitles().join(u';').toStdString();

    watch.start();
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    const qint64 saveGap = watch.stop();
    const qint64 saveMs = took.elapsed();
    // One decode of each photo gives its drawn copy and any copy the save writes.
    EXPECT_EQ(picturefile::Decodes::soFar() - decodesBefore, kSavePhotos) << "photos were decoded again";
    std::printf("%s: %d photos in %lld ms (longest gap %lld ms), saved in %lld ms (longest gap %lld ms, %d turns)\n",
                GetParam().edition, kSavePhotos, insertMs, insertGap, saveMs, saveGap, watch.ticks());
    EXPECT_EQ(w->document()->documentChangedCounter(), 0) << "Save did not save the page";
    EXPECT_LE(insertGap, testsupport::scaledMs(1000)) << "the window stood still while the photos went in";
    EXPECT_LE(saveGap, testsupport::scaledMs(1000)) << "the window stood still while the page was saved";
    // However busy the machine, a save is never one long stand-still.
    EXPECT_LE(saveGap * 2, std::max<qint64>(saveMs, 1000)) << "the save held the window most of its time";

    // Every photo's own file, as the camera wrote it, and the copies: in the
    // folder the package is packed from, and each in the package.
    const QString folder = QFileInfo(w->document()->pagePath()).path() + u'/'
                           + QFileInfo(w->document()->pagePath()).completeBaseName();
    QStringList originals, copies;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files)) {
        if (QRegularExpression(QStringLiteral("^image\\d+o\\.JPG$")).match(f.fileName()).hasMatch())
            originals << f.filePath();
        else if (QRegularExpression(QStringLiteral("^image\\d+@2x\\.JPG$")).match(f.fileName()).hasMatch())
            copies << f.filePath();
    }
    const QStringList packed = ZipArchive::listEntries(saved);
    EXPECT_EQ(packed.filter(QRegularExpression(QStringLiteral("image\\d+o\\.JPG$"))).size(), kSavePhotos);
    EXPECT_EQ(originals.size(), kSavePhotos);
    int identical = 0;
    for (const QString &path : std::as_const(originals)) {
        QFile f(path);
        identical += f.open(QIODevice::ReadOnly) && distinct.contains(f.readAll());
    }
    EXPECT_EQ(identical, kSavePhotos) << "originals were written anew";
    if (GetParam().writesCopies) {
        ASSERT_EQ(copies.size(), kSavePhotos);
        const QSizeF drawn = std::dynamic_pointer_cast<SKTImage>(w->document()->images().first())->bounds().size();
        EXPECT_EQ(QImageReader(copies.first()).size(), (drawn * 2).toSize());
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, PhotoSaveRoad,
                         ::testing::Values(SaveEdition{"HTML Zib Pro", true}, SaveEdition{"Hierra Pro", false}),
                         [](const ::testing::TestParamInfo<SaveEdition> &info) {
                             QString name = QString::fromLatin1(info.param.edition);
                             name.remove(u' ');
                             return name.toStdString();
                         });

// A saved design of camera photos opened as `zib PAGE` opens it: the read
// takes seconds, and meanwhile the window keeps its events and the shared
// progress window says the program is working.
class PhotoOpenRoad : public RoadTest
{
};

TEST_F(PhotoOpenRoad, ASavedDesignOfCameraPhotosOpensWhileTheWindowAnswers)
{
    constexpr int kOpenPhotos = 120;
    picturememory::adviseHeapForLargePages();
    Road road(QStringLiteral("photo-open"));
    const QStringList paths = cameraPhotos(root + QStringLiteral("/Camera"), kOpenPhotos, 21);
    ASSERT_EQ(paths.size(), kOpenPhotos);
    SKTWindowController *w = newDesign(road, QStringLiteral("Hierra Pro"));
    ASSERT_NE(w, nullptr);
    const QString saved = saveDesignFirst(w, QStringLiteral("Photos"));
    ASSERT_FALSE(saved.isEmpty()) << "Save wrote nothing";
    FilePanel::queueAnswer(paths);
    choose(w, QStringLiteral("Add New"), QStringLiteral("Photo..."));
    ASSERT_EQ(w->document()->images().size(), kOpenPhotos) << alertTitles().join(u';').toStdString();
    choose(w, QStringLiteral("File"), QStringLiteral("Save"));
    ASSERT_EQ(w->document()->documentChangedCounter(), 0) << "Save did not save the page";
    w->close();
    Road::settle();

    // What the progress window says while the page is read.
    QStringList progress;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (ProgressIndicatorWindowController *c = ProgressIndicatorWindowController::current(); c && c->isVisible())
            progress << c->statusText();
    });
    LoopWatch watch;
    QElapsedTimer took;
    took.start();
    watch.start();
    look.start();
    ASSERT_TRUE(delegate->openHandedOver(saved)) << alertTitles().join(u';').toStdString();
    const qint64 readMs = took.elapsed();
    SKTWindowController *opened = documentWindow();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->document()->images().size(), kOpenPhotos);
    // The window is done once it has read every photo it shows (asking
    // for a picture would read it here); those below it wait for a scroll.
    SKTGraphicView *view = opened->graphicView();
    int inView = 0;
    const auto allShown = [&] {
        const double zoom = view->zoomFactor() > 0 ? view->zoomFactor() : 1.0;
        const QRectF seen = QRectF(view->visibleRegion().boundingRect()).adjusted(0, 0, 0, 0);
        const QRectF canvas(seen.topLeft() / zoom, seen.size() / zoom);
        inView = 0;
        for (const SKTGraphicPtr &g : opened->document()->images()) {
            const auto image = std::dynamic_pointer_cast<SKTImage>(g);
            if (!image || !canvas.intersects(image->bounds()))
                continue;
            ++inView;
            if (image->waitsToReadItsPicture())
                return false;
        }
        return inView > 0;
    };
    EXPECT_TRUE(Road::waitFor(allShown, 20000)) << "the photos in view do not show";
    EXPECT_GT(inView, 20) << "too few photos in view to hold the window";
    look.stop();
    const qint64 gap = watch.stop();
    const qint64 openMs = took.elapsed();
    std::printf("%d photos (%lld MB) read in %lld ms, shown in %lld ms (longest gap %lld ms, %d turns)\n", kOpenPhotos,
                QFileInfo(saved).size() >> 20, readMs, openMs, gap, watch.ticks());
    EXPECT_LE(gap, testsupport::scaledMs(1000)) << "the window stood still while the page was read";
    // However busy the machine, opening is never one long stand-still.
    EXPECT_LE(gap * 2, std::max<qint64>(openMs, 1000)) << "the open held the window most of its time";
    // Unpacking takes long on a slow disk only.
    if (readMs > 2000) {
        EXPECT_FALSE(progress.isEmpty()) << "a read of " << readMs << " ms showed no progress";
    }
    Road::settle();
    // Reading and drawing the photos is no edit of the page.
    EXPECT_FALSE(opened->document()->isDocumentEdited());
    EXPECT_EQ(opened->document()->documentChangedCounter(), 0);
    EXPECT_TRUE(!ProgressIndicatorWindowController::current() || !ProgressIndicatorWindowController::current()->isVisible())
        << "the progress window stays up after the read";
}
