// From the start of the `zib` process to its first window shown (the welcome
// window, or the shop settings in the shop edition), offscreen, per edition.
// The application is found beside this benchmark's folder or at $ZIB_APP.
// Beside it, the floor: a bare Qt program (bench_app_bare_window, built beside
// this benchmark, linking only Qt Widgets) that shows one empty window.
// The first row is a user's very first start: empty cache and config
// folders for both programs at every round, the rounds spread over half a
// minute with the two taking turns at going first; the second is the same
// beside a floor window showing one line of text (`--text`), at its own
// size and at the welcome window's; later starts of one home are timed
// beside that same one-line window of the welcome window's size as well.
// Each edition's starts alternate with the floor's, so both meet the same
// machine; the figure is the median start, and the counters give the floor's
// median, their ratio, the median processor time of a start and the largest
// resident size of the processes started so far.
#include "BenchSupport.h"

#include "edition/DataCentre.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>

namespace {

constexpr unsigned long kFirstStartPauseMs = 1200;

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

double processorMs(const rusage &u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Start
{
    double ms = 0;
    double cpuMs = 0;
    double maxRssMb = 0; // of all the children so far
    QByteArray out;
    bool shown = false;
};

// One start, timed until it says its first window is shown; with `home`,
// in that home (its cache and config folders).
Start startOnce(const QString &app, const QStringList &arguments, const QString &home = {})
{
    Start s;
    QProcess p;
    if (!home.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        p.setProcessEnvironment(env);
    }
    QElapsedTimer timer;
    timer.start();
    p.start(app, arguments);
    while (!s.shown && p.waitForReadyRead(30000)) {
        s.out += p.readAllStandardOutput();
        s.shown = s.out.contains("Welcome window shown") || s.out.contains("Shop settings requested");
        s.ms = timer.nsecsElapsed() / 1e6;
    }
    p.waitForFinished(30000);
    return s;
}

rusage children()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// `first`: every start of both in a new home, with empty cache and config
// folders, as a user's very first start; else the later starts of one home.
void startToFirstWindow(benchmark::State &state, const QString &app, const QStringList &arguments,
                        const QString &floor, bool first = false, const QStringList &floorArguments = {})
{
    if (app.isEmpty() || floor.isEmpty()) {
        state.SkipWithError("program not found; set ZIB_APP or build bench_app_bare_window");
        return;
    }
    if (!first) {
        // Once untimed each: the first start of a new home fills the user caches.
        startOnce(app, arguments);
        startOnce(floor, floorArguments);
    }
    QList<double> ms, floorMs, cpuMs;
    double maxRssMb = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir appHome, floorHome;
        // First starts are spread over half a minute: a period of the
        // machine's own (its memory reclaim paging files out, another task)
        // lasts seconds and so falls on a few rounds, not on most of them.
        // The program started first after the pause wakes an idle machine,
        // so the two take turns at going first.
        if (first && round > 0)
            QThread::msleep(kFirstStartPauseMs);
        state.ResumeTiming();
        const bool bareFirst = !first || round % 2 == 0;
        ++round;
        Start bare;
        if (bareFirst)
            bare = startOnce(floor, floorArguments, first ? floorHome.path() : QString());
        const double cpuBefore = processorMs(children());
        Start s = startOnce(app, arguments, first ? appHome.path() : QString());
        const rusage after = children();
        s.cpuMs = processorMs(after) - cpuBefore;
        s.maxRssMb = after.ru_maxrss / 1024.0;
        if (!bareFirst)
            bare = startOnce(floor, floorArguments, floorHome.path());
        if (!s.shown || !bare.shown) {
            state.SkipWithError(("no first window: " + s.out + bare.out).constData());
            return;
        }
        state.SetIterationTime(s.ms / 1e3);
        ms << s.ms;
        floorMs << bare.ms;
        cpuMs << s.cpuMs;
        maxRssMb = std::max(maxRssMb, s.maxRssMb);
    }
    state.counters["median_ms"] = median(ms);
    state.counters["bare_median_ms"] = median(floorMs);
    state.counters["ratio"] = median(ms) / std::max(median(floorMs), 1e-9);
    state.counters["cpu_ms"] = median(cpuMs);
    state.counters["max_rss_mb"] = maxRssMb;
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
    const QString zib = appPath();
    // The very first start, empty cache and config folders, for the default
    // edition (each round in new homes).
    benchmark::RegisterBenchmark("FirstStartToFirstWindow/HTML Zib Pro",
                                 [zib, floor](benchmark::State &s) {
                                     startToFirstWindow(s, zib,
                                                        {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"),
                                                         QStringLiteral("--exit-when-shown")},
                                                        floor, true);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        // With a pause after each round (see startToFirstWindow).
        ->Iterations(21);
    // The same first start beside a floor that shows one line of text: it
    // reads the system's fonts before its first paint, as our window must.
    benchmark::RegisterBenchmark("FirstStartToFirstWindowBesideText/HTML Zib Pro",
                                 [zib, floor](benchmark::State &s) {
                                     startToFirstWindow(s, zib,
                                                        {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"),
                                                         QStringLiteral("--exit-when-shown")},
                                                        floor, true, {QStringLiteral("--text")});
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(21);
    // And beside that floor at the welcome window's own size: on X a larger
    // window costs the server more before its first paint shows.
    benchmark::RegisterBenchmark("FirstStartToFirstWindowBesideTextSameSize/HTML Zib Pro",
                                 [zib, floor](benchmark::State &s) {
                                     startToFirstWindow(s, zib,
                                                        {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"),
                                                         QStringLiteral("--exit-when-shown")},
                                                        floor, true,
                                                        {QStringLiteral("--text"), QStringLiteral("--size"),
                                                         QStringLiteral("760x480")});
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(21);
    // Later starts of one home beside the same one-line window of the
    // welcome window's size.
    benchmark::RegisterBenchmark("StartToFirstWindowBesideTextSameSize/HTML Zib Pro",
                                 [zib, floor](benchmark::State &s) {
                                     startToFirstWindow(s, zib,
                                                        {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"),
                                                         QStringLiteral("--exit-when-shown")},
                                                        floor, false,
                                                        {QStringLiteral("--text"), QStringLiteral("--size"),
                                                         QStringLiteral("760x480")});
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(11);
    for (const QString &edition : editions)
        benchmark::RegisterBenchmark(("StartToFirstWindow/" + edition).toStdString().c_str(),
                                     [zib, edition, floor](benchmark::State &s) {
                                         startToFirstWindow(s, zib,
                                                            {QStringLiteral("--edition"), edition,
                                                             QStringLiteral("--exit-when-shown")},
                                                            floor);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(7);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
