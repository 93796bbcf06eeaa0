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
#include <QDir>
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
        benchmark::DoNotOptimize(window.layerIconViews().size());
    }
    state.counters["rows"] = double(window.layerIconViews().size());
}

void BM_LayersTabOf1000Graphics(benchmark::State &state)
{
    layersTab(state, 1000);
}
BENCHMARK(BM_LayersTabOf1000Graphics)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same at 100 and 1,000 graphics: the growth.
void BM_LayersTab(benchmark::State &state)
{
    layersTab(state, int(state.range(0)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayersTab)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20)->Complexity(benchmark::oN);

void BM_ObjectsTabOfManualEdition(benchmark::State &state)
{
    SKTWindowController window;
    window.show();
    for (auto _ : state) {
        window.showObjectsList();
        benchmark::DoNotOptimize(window.dragIconViews().size());
    }
    state.counters["rows"] = double(window.dragIconViews().size());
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
