// From the start of the `zib` process to its first window shown (the welcome
// window, or the shop settings in the shop edition), offscreen, per edition.
// The application is found beside this benchmark's folder or at $ZIB_APP.
// Beside it, the floor: this benchmark started again as a bare Qt program
// that shows one empty window.
#include "BenchSupport.h"

#include "edition/DataCentre.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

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

const char *const kBareWindow = "--bare-window";

int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QTimer::singleShot(0, &app, [] {
        QTextStream(stdout) << "Welcome window shown" << Qt::endl;
        QApplication::exit(0);
    });
    return app.exec();
}

void startToFirstWindow(benchmark::State &state, const QString &app, const QStringList &arguments)
{
    if (app.isEmpty()) {
        state.SkipWithError("zib not found; set ZIB_APP");
        return;
    }
    for (auto _ : state) {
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
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kBareWindow) == 0)
        return bareWindow(argc, argv);
    QTemporaryDir home;
    benchsupport::useTemporaryHome(home);
    QCoreApplication app(argc, argv);
    QStringList editions = DataCentre::editionDisplayNames();
    if (!editions.contains(QStringLiteral("HTML Zib Pro")))
        editions.prepend(QStringLiteral("HTML Zib Pro"));
    const QString self = QCoreApplication::applicationFilePath();
    benchmark::RegisterBenchmark("StartToFirstWindow/bare Qt window",
                                 [self](benchmark::State &s) { startToFirstWindow(s, self, {QString::fromLatin1(kBareWindow)}); })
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
