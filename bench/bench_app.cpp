// From the start of the `zib` process to its first window shown (the welcome
// window, or the shop settings in the shop edition), offscreen, per edition.
// The application is found beside this benchmark's folder or at $ZIB_APP.
// Beside it, the floor: a bare Qt program (bench_app_bare_window, built beside
// this benchmark, linking only Qt Widgets) that shows one empty window.
// Counters: the processor time of each started process and the largest
// resident size of the processes started so far (the floor runs first).
#include "BenchSupport.h"

#include "edition/DataCentre.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>

namespace {

QString appPath()
{
    const QString own = qEnvironmentVariable("ZIB_APP");
    if (!own.isEmpty())
        return own;
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString &candidate : {dir + QStringLiteral("/../zib"), dir + QStringLiteral("/zib")})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    return {};
}

rusage children()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage;
}

double processorMs(const rusage &u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void startToFirstWindow(benchmark::State &state, const QString &app, const QStringList &arguments)
{
    if (app.isEmpty()) {
        state.SkipWithError("program not found; set ZIB_APP or build bench_app_bare_window");
        return;
    }
    // Once untimed: the first start of a new home fills the user caches.
    {
        QProcess warm;
        warm.start(app, arguments);
        warm.waitForFinished(60000);
    }
    const double cpuBefore = processorMs(children());
    int rounds = 0;
    for (auto _ : state) {
        ++rounds;
        QProcess p;
        QElapsedTimer timer;
        timer.start();
        p.start(app, arguments);
        QByteArray out;
        bool shown = false;
        double seconds = 0;
        while (!shown && p.waitForReadyRead(30000)) {
            out += p.readAllStandardOutput();
            shown = out.contains("Welcome window shown") || out.contains("Shop settings requested");
            seconds = timer.nsecsElapsed() / 1e9;
        }
        p.waitForFinished(30000);
        if (!shown) {
            state.SkipWithError(("no first window: " + out).constData());
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["cpu_ms"] = (processorMs(children()) - cpuBefore) / std::max(rounds, 1);
    state.counters["max_rss_mb"] = children().ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchsupport::useTemporaryHome(home);
    QCoreApplication app(argc, argv);
    QStringList editions = DataCentre::editionDisplayNames();
    if (!editions.contains(QStringLiteral("HTML Zib Pro")))
        editions.prepend(QStringLiteral("HTML Zib Pro"));
    const QFileInfo bare(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_app_bare_window"));
    const QString floor = bare.isExecutable() ? bare.absoluteFilePath() : QString();
    benchmark::RegisterBenchmark("StartToFirstWindow/bare Qt window",
                                 [floor](benchmark::State &s) { startToFirstWindow(s, floor, {}); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    const QString zib = appPath();
    for (const QString &edition : editions)
        benchmark::RegisterBenchmark(("StartToFirstWindow/" + edition).toStdString().c_str(), [zib, edition](benchmark::State &s) {
            startToFirstWindow(s, zib, {QStringLiteral("--edition"), edition, QStringLiteral("--exit-when-shown")});
        })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
