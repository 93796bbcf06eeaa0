// Media folders: the scan of 100,000 files in 2,000 folders, and the HTML
// of a photo gallery naming 10,000 paths at 50 a page. The paths name no
// file: no photo is read or scaled, so that figure is the cost of writing
// the pages, not a cost per photo.
#include <benchmark/benchmark.h>

#include "media/GalleryGenerator.h"
#include "media/MediaScan.h"
#include "platform/PictureMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir &tree()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        for (int d = 0; d < 2000; ++d) {
            const QString folder = dir.path() + QStringLiteral("/f%1/g%2").arg(d % 40).arg(d);
            QDir().mkpath(folder);
            for (int i = 0; i < 50; ++i)
                QFile(folder + QStringLiteral("/p%1.%2").arg(i).arg(i % 5 ? QStringLiteral("jpg") : QStringLiteral("txt")))
                    .open(QIODevice::WriteOnly);
        }
    }
    return dir;
}

void BM_ScanHundredThousandFiles(benchmark::State &state)
{
    const QString root = tree().path();
    for (auto _ : state) {
        MediaScan::Result result = MediaScan::countNumberOfFiles(root, MediaScan::Kind::Photos, [](int, int, const QString &) {});
        MediaScan::sortForKind(result.files, MediaScan::Kind::Photos);
        benchmark::DoNotOptimize(result.files.size());
        state.counters["items"] = result.total;
        state.counters["photos"] = double(result.files.size());
    }
}
BENCHMARK(BM_ScanHundredThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GalleryHtmlForTenThousandPathsNoPhotoRead(benchmark::State &state)
{
    QTemporaryDir out;
    ZibFileList files;
    for (int i = 0; i < 10000; ++i) {
        ZibFileHelper f;
        f.filePath = QStringLiteral("/photos/day %1/IMG_%2.JPG").arg(i / 100).arg(i);
        f.fileModDateString = QStringLiteral("Jan 01 2024 10:00:00");
        files << f;
    }
    GalleryGenerator::Settings s;
    s.title = QStringLiteral("Bench");
    s.perPage = 50;
    s.filename = s.timestamp = true;
    s.outputFolder = out.path();
    s.prefix = QStringLiteral("photo");
    for (auto _ : state) {
        const GalleryGenerator::Result r = GalleryGenerator::generatePhotoGalleryCode(files, s);
        state.counters["pages"] = r.pagesWritten;
    }
}
BENCHMARK(BM_GalleryHtmlForTenThousandPathsNoPhotoRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
