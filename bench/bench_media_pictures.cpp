// Figures of pictures placed on a page: every page of a 20-page PDF made an
// image (rasterised, passed through JPEG, original written), and 20 JPEG
// photos of 6000 x 4000, distinct and camera-like (made once and kept), put
// into a photo grid (each original scaled to 5000 wide). Counters give the seconds per page and per photo.
#include "BenchSupport.h"
#include "EditionPage.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/PictureMemory.h"
#include "platform/UndoManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <ctime>

namespace {

constexpr int kPages = 20;
constexpr int kPhotos = 20;

using Page = fixture::EditionPage;

// Processor time of the whole process (Qt converts large pictures on
// pooled threads), in seconds.
double processCpuSeconds()
{
    // This clock adds up the time of all threads, so it can run ahead of the wall clock: four
    // threads busy for one second count as four seconds.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

QString makePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one unit is one point, so the 500 x 300 box at (40, 40) fits the width
    // of an A4 page, about 595 points.
    writer.setResolution(72);
    QPainter p(&writer);
    for (int i = 0; i < kPages; ++i) {
        // The writer opens with a first page, so newPage is called only from the second on;
        // otherwise the file would have 21 pages.
        if (i > 0)
            writer.newPage();
        // The hue moves 17 degrees a page, up to 19 * 17 = 323, so no two pages share a colour.
        p.fillRect(QRect(40, 40, 500, 300), QColor::fromHsv(i * 17 % 360, 180, 200));
        p.drawText(QPointF(60, 400), QStringLiteral("Page %1 of a brochure with some text on it").arg(i + 1));
    }
    // On return the painter is destroyed before the writer, which finishes the file, so the caller
    // gets the path of a complete PDF.
    return path;
}

void BM_PdfPagesPlaced(benchmark::State &state)
{
    QTemporaryDir files;
    const QString pdf = makePdf(files.path() + QStringLiteral("/brochure.pdf"));
    // Answers the file panel with the PDF's path, so that the insertion below runs without anyone
    // choosing a file. The path is captured by value, so the answer does not depend on this
    // function's local variable.
    FilePanel::setResponder([pdf](const FilePanel::Request &) { return QStringList{pdf}; });
    double seconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Page page;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const double cpuStart = processCpuSeconds();
        page.inserter.addNewPDF_drag(QPointF(50, 80));
        // Taken right after the call, so the counters leave out the check below and the
        // destruction of the page, both of which fall inside the library's own timing.
        seconds = t.nsecsElapsed() / 1e9;
        cpuSeconds = processCpuSeconds() - cpuStart;
        const auto images = std::count_if(page.doc.graphics().begin(), page.doc.graphics().end(),
                                          [](const SKTGraphicPtr &g) { return std::dynamic_pointer_cast<SKTImage>(g) != nullptr; });
        if (images != kPages)
            state.SkipWithError("not every PDF page was placed as a picture");
    }
    state.counters["s_per_page"] = seconds / kPages;
    state.counters["cpu_s_per_page"] = cpuSeconds / kPages;
}
// The counters are computed from the last pass alone, and with a single iteration that pass is the
// whole run.
BENCHMARK(BM_PdfPagesPlaced)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PhotosIntoAGrid(benchmark::State &state)
{
    const QStringList photos = benchsupport::cameraPhotos(kPhotos, QSize(6000, 4000));
    double seconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Page page;
        auto grid = page.inserter.addEnlargeablePhoto_drag(QPointF(20, 20));
        // 4 rows of 5 columns give exactly the 20 places that kPhotos needs.
        grid->setNumOfGalleryRows(4);
        grid->setNumOfGalleryColumns(5);
        grid->setBounds(QRectF(20, 20, 1000, 800));
        page.inserter.setSelectedGalleryGrid(grid);
        // The point lies inside the grid's bounds, which begin at (20, 20). The grid and the point
        // are set while timing is paused, so only the placing of the photos is measured.
        page.inserter.setLastTouchPoint(QPointF(30, 30));
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const double cpuStart = processCpuSeconds();
        page.inserter.proceedsToAddGalleryImages(photos);
        seconds = t.nsecsElapsed() / 1e9;
        cpuSeconds = processCpuSeconds() - cpuStart;
        if (grid->imageArray().size() != kPhotos)
            state.SkipWithError("not every photo was placed");
    }
    state.counters["s_per_photo"] = seconds / kPhotos;
    state.counters["cpu_s_per_photo"] = cpuSeconds / kPhotos;
}
BENCHMARK(BM_PhotosIntoAGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
