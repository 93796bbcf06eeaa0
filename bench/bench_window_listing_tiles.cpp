// The page listing of a site window with 100 and 1,000 tiles: showing a new
// listing (as when a site opens) and one search keystroke. Thumbnails are
// PNG files, as a site's work folder holds them.
#include "BenchSupport.h"

#include "site/PageTileInfo.h"
#include "window/SKTWindowController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Draws the thumbnails on disk and returns the tiles that point to them. The files live in dir,
// which must therefore outlive any window showing the tiles.
QList<PageTileInfo> siteTiles(const QTemporaryDir &dir, int count)
{
    QList<PageTileInfo> tiles;
    for (int i = 0; i < count; ++i) {
        // Qt reads "@2x" in a file name as a device pixel ratio of 2, so 380 x 500 pixels stand
        // for 190 x 250 points.
        const QString path = dir.filePath(QStringLiteral("thumb%1@2x.png").arg(i));
        if (!QFileInfo::exists(path)) {
            QImage image(380, 500, QImage::Format_ARGB32);
            // fromHsv takes hues from 0 to 359, so tile 360 starts again at hue 0.
            image.fill(QColor::fromHsv(i % 360, 120, 230));
            // The painter is a temporary that ends with this statement, so painting is finished
            // before the image is saved.
            QPainter(&image).drawText(20, 40, QStringLiteral("Page %1").arg(i));
            image.save(path);
        }
        PageTileInfo info;
        info.pageName = info.documentName = QStringLiteral("page%1.varudid").arg(i);
        info.pagePublishFileName = QStringLiteral("page%1.html").arg(i);
        info.pageTitle = QStringLiteral("Page title %1").arg(i);
        info.fileTime = QStringLiteral("Dec 15 2026 1:00 PM");
        info.imagePath = path;
        info.tag = i;
        tiles.append(info);
    }
    return tiles;
}

// A site's first listing: a fresh window each time.
void BM_ListingOpen(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<PageTileInfo> tiles = siteTiles(dir, int(state.range(0)));
    for (auto _ : state) {
        SKTWindowController window;
        // The window is built, sized and shown before the timer starts; with manual time, neither
        // that nor its destruction counts.
        window.resize(1200, 800);
        window.show();
        QElapsedTimer timer;
        timer.start();
        window.setSiteIconArray(tiles);
        // Handles the events the new listing has posted, so that this deferred work falls inside
        // the measured time.
        QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (window.pageTiles().size() != tiles.size())
            state.SkipWithError("not every page was listed");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListingOpen)->Arg(100)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)->Complexity();

// The same site listed again (Refresh Website, a new page), nothing changed.
void BM_ListingRefresh(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<PageTileInfo> tiles = siteTiles(dir, int(state.range(0)));
    SKTWindowController window;
    window.resize(1200, 800);
    window.show();
    // The first listing is made outside the loop, so each round measures only listing the same
    // tiles again.
    window.setSiteIconArray(tiles);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.setSiteIconArray(tiles);
        QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListingRefresh)->Arg(100)->Arg(1000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ListingSearchKeystroke(benchmark::State &state)
{
    QTemporaryDir dir;
    const QList<PageTileInfo> tiles = siteTiles(dir, int(state.range(0)));
    SKTWindowController window;
    window.resize(1200, 800);
    window.show();
    window.setSiteIconArray(tiles);
    QCoreApplication::processEvents();
    // Starts at 0, so the first round searches for "title" and the second for "title 1". Six
    // iterations give three of each.
    int k = 0;
    for (auto _ : state) {
        // Alternating texts: each keystroke changes what passes.
        const QString text = (k++ % 2) ? QStringLiteral("title 1") : QStringLiteral("title");
        QElapsedTimer timer;
        timer.start();
        window.searchField()->setText(text);
        // setText does not emit textEdited as typing does; the direct call runs the filter however
        // the field is connected.
        window.refreshPageIcons(text);
        QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    // Gives the tile count to Complexity(), which fits the growth of the time over the 100 and
    // 1,000 tile runs.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListingSearchKeystroke)->Arg(100)->Arg(1000)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

