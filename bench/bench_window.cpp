// Figures of the document window: opening a page document of 200 objects
// into its window, up to the canvas's first paint (offscreen), in this
// process and in a fresh `zib` process. Beside the fresh process, its floor:
// the same `zib` started to its first window without a page. The
// application is found beside this benchmark's folder or at $ZIB_APP.
#include "BenchSupport.h"
#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "platform/Bundle.h"
#include "platform/UndoManager.h"
#include "window/SKTWindowController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

QTemporaryDir *g_home = nullptr;
QString g_page;

class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// A page of 200 objects as the insert commands make them: text boxes,
// shapes and lines, saved once.
QString makePage()
{
    SKTDocument doc;
    ObjectInserter inserter(&doc);
    for (int i = 0; i < 200; ++i) {
        const QRectF frame(10 + (i % 8) * 120, 10 + (i / 8) * 60, 110, 40);
        SKTGraphicPtr g;
        if (i % 4 == 1 && !EditionSettings::shared().defaultShapes.isEmpty()) {
            g = inserter.addNewShape(0);
        } else if (i % 4 == 2) {
            g = inserter.addLine(QStringLiteral("solid"));
        } else {
            TextBoxRequest box;
            box.text = QStringLiteral("Text box %1 with a few words").arg(i);
            box.frame = frame;
            g = inserter.addTextBox(box);
        }
        if (g)
            g->setBounds(QRectF(frame.topLeft(), g->bounds().size()));
    }
    doc.undoManager()->closeEventGroup();
    doc.setPageName(QStringLiteral("Bench"));
    const QString path = g_home->path() + QStringLiteral("/Bench.varudid");
    QString error;
    if (!PageFileSave(doc).saveThisPage(path, false, &error))
        qFatal("cannot save the benchmark page: %s", qPrintable(error));
    return path;
}

void BM_OpenPageToFirstPaint(benchmark::State &state)
{
    qint64 objects = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<SKTWindowController>();
        QString error;
        if (!window->openPage(g_page, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        PaintWatch watch;
        window->graphicView()->installEventFilter(&watch);
        window->show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        objects = window->document()->graphics().size();
        window->graphicView()->removeEventFilter(&watch);
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
}
BENCHMARK(BM_OpenPageToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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

double childProcessorMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// From exec to the line `zib` prints at the moment measured. Counters: the
// processor time of the whole `zib` process, and the figure the line gives
// (the time from the start of the open to the paint, wall and processor)
// when it gives them.
void startZibUntil(benchmark::State &state, const QStringList &arguments, const QByteArray &line)
{
    const double cpuBefore = childProcessorMs();
    double reported = 0, reportedCpu = 0;
    int rounds = 0;
    const QString zib = appPath();
    if (zib.isEmpty()) {
        state.SkipWithError("zib not found; set ZIB_APP");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        QElapsedTimer timer;
        timer.start();
        p.start(zib, arguments);
        QByteArray out;
        double seconds = -1;
        while (seconds < 0 && p.waitForReadyRead(30000)) {
            out += p.readAllStandardOutput();
            if (out.contains(line))
                seconds = timer.nsecsElapsed() / 1e9;
        }
        if (!p.waitForFinished(30000))
            p.kill();
        if (seconds < 0) {
            state.SkipWithError(("zib never printed " + line + ": " + out + p.readAllStandardError()).constData());
            return;
        }
        state.SetIterationTime(seconds);
        const qsizetype at = out.indexOf(line);
        // "<ms> ms after the open began, <ms> ms of processor time"
        const QList<QByteArray> words = out.mid(at + line.size()).trimmed().split(' ');
        reported += words.value(0).toDouble();
        reportedCpu += words.value(6).toDouble();
        ++rounds;
    }
    if (rounds > 0) {
        state.counters["zib_cpu_ms"] = (childProcessorMs() - cpuBefore) / rounds;
        if (reported > 0) {
            state.counters["open_to_paint_ms"] = reported / rounds;
            state.counters["open_to_paint_cpu_ms"] = reportedCpu / rounds;
        }
    }
}

void BM_FreshProcessOpenPageToFirstPaint(benchmark::State &state)
{
    startZibUntil(state, {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), g_page,
                          QStringLiteral("--exit-when-painted")},
                  "Canvas painted");
}
BENCHMARK(BM_FreshProcessOpenPageToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: the same start-up to the welcome window, no page.
void BM_FreshProcessToFirstWindow(benchmark::State &state)
{
    startZibUntil(state, {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), QStringLiteral("--exit-when-shown")},
                  "Welcome window shown");
}
BENCHMARK(BM_FreshProcessToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zibbench-XXXXXX"));
    benchsupport::useTemporaryHome(home);
    g_home = &home;
    QApplication app(argc, argv);
    Bundle::setDisplayName(QStringLiteral("HTML Zib Pro"));
    EditionSettings::shared().reset();
    DataCentre::initializeData();
    EditionSettings::shared().tempWorkFolderPath = home.path() + QStringLiteral("/work");
    QDir().mkpath(EditionSettings::shared().tempWorkFolderPath);
    g_page = makePage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
