// Figures of the side bar's lists: building the Layers tab of a page of
// 1,000 graphics, and the Objects tab of the edition with the most rows.
#include "BenchSupport.h"
#include "canvas/SKTCanvasEditor.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTLine.h"
#include "model/SKTText.h"
#include "platform/Bundle.h"
#include "window/SKTWindowController.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void layersTab(benchmark::State &state, int count)
{
    SKTWindowController window;
    window.show();
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<SKTGraphic> g;
        if (i % 3 == 2)
            g = std::make_shared<SKTLine>();
        else
            g = std::make_shared<SKTText>();
        g->setBounds(QRectF(i % 40 * 20.5, i * 7.25, 120, 40));
        window.document()->addInGraphics(g);
    }
    for (auto _ : state) {
        window.showLayers();
        benchmark::DoNotOptimize(window.sideBarEntries().layerIconViews().size());
    }
    state.counters["rows"] = double(window.sideBarEntries().layerIconViews().size());
}

void BM_LayersTabOf1000Graphics(benchmark::State &state)
{
    layersTab(state, 1000);
}
BENCHMARK(BM_LayersTabOf1000Graphics)->Unit(benchmark::kMillisecond)->Iterations(20);

// The tab as a click shows it, at 100 and 1,000 graphics (the growth): the
// rows built and the events they posted handled (polish, layout, paint of
// what shows), from a settled event loop as a user's click finds it.
void BM_LayersTab(benchmark::State &state)
{
    const int count = int(state.range(0));
    SKTWindowController window;
    window.show();
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<SKTGraphic> g;
        if (i % 3 == 2)
            g = std::make_shared<SKTLine>();
        else
            g = std::make_shared<SKTText>();
        g->setBounds(QRectF(i % 40 * 20.5, i * 7.25, 120, 40));
        window.document()->addInGraphics(g);
    }
    for (auto _ : state) {
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        window.showLayers();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(window.sideBarEntries().layerIconViews().size());
    }
    state.counters["rows"] = double(window.sideBarEntries().layerIconViews().size());
    // The rows are made as they scroll into view; the header counts them all.
    bool counted = false;
    for (const QLabel *label : window.findChildren<QLabel *>())
        counted = counted || (label->isVisible() && label->text() == QStringLiteral("%1 layers").arg(count));
    if (!counted)
        state.SkipWithError("the tab does not list every graphic");
    state.SetComplexityN(count);
}
BENCHMARK(BM_LayersTab)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)
    ->Complexity(benchmark::oN);

void BM_ObjectsTabOfManualEdition(benchmark::State &state)
{
    SKTWindowController window;
    window.show();
    for (auto _ : state) {
        window.showObjectsList();
        benchmark::DoNotOptimize(window.sideBarEntries().dragIconViews().size());
    }
    state.counters["rows"] = double(window.sideBarEntries().dragIconViews().size());
}
BENCHMARK(BM_ObjectsTabOfManualEdition)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zibbench-XXXXXX"));
    benchsupport::useTemporaryHome(home);
    QApplication app(argc, argv);
    // The edition with the most palette rows ("Manual", 80).
    benchsupport::useEdition(QStringLiteral("Pelorin PDF Author"), home);
    return benchsupport::runBenchmarks(argc, argv);
}
