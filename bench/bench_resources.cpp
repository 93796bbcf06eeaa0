// The resource folder: one full resgen run into an empty folder (every
// template folder, images, fonts; minified files from a warm cache), and
// activating the bundled fonts as the application does at start-up.
#include "platform/Bundle.h"
#include "ZibBuildPaths.h"
#include "platform/FontActivation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kRoot = QFileInfo(QStringLiteral(ZIB_SOURCE_RESOURCES)).absolutePath();

void BM_ResgenFullRun(benchmark::State &state)
{
    const QString resgen = QCoreApplication::applicationDirPath() + QStringLiteral("/../resgen");
    QTemporaryDir cache;
    for (auto _ : state) {
        QTemporaryDir out;
        QProcess p;
        p.start(resgen, {QStringLiteral("--source"), kRoot + QStringLiteral("/resources"), QStringLiteral("--tools"),
                         kRoot + QStringLiteral("/tools/resgen"), QStringLiteral("--node-modules"),
                         kRoot + QStringLiteral("/node_modules"), QStringLiteral("--cache"), cache.path(),
                         QStringLiteral("--out"), out.path()});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            return;
        }
    }
}
BENCHMARK(BM_ResgenFullRun)->Unit(benchmark::kSecond)->Iterations(2);

void BM_ActivateBundleFonts(benchmark::State &state)
{
    // Activation lasts for the process, so each round activates a fresh
    // copy of the folder under other file names.
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir copy;
        const QDir fonts(Bundle::resourcePath() + QStringLiteral("/fonts"));
        for (const QString &f : fonts.entryList(QDir::Files))
            QFile::copy(fonts.filePath(f), copy.filePath(QString::number(round) + f));
        ++round;
        state.ResumeTiming();
        benchmark::DoNotOptimize(FontActivation::activateFontsInFolder(copy.path()));
    }
}
BENCHMARK(BM_ActivateBundleFonts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Bundle::setResourcePath(QCoreApplication::applicationDirPath() + QStringLiteral("/../resources"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
