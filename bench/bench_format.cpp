// Figures of the Format tab: a selection change with 500 graphics selected
// rebuilds the tab and restores its bindings.
#include "BenchSupport.h"
#include "canvas/SKTCanvasEditor.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "platform/Bundle.h"
#include "platform/UndoManager.h"
#include "widgets/SegmentedControl.h"
#include "window/SKTWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times what the Format tab costs when many graphics are selected. Both benchmarks start from
// windowWithGraphics(), which fills a window and the two shared index lists, so the lists are
// valid only after that call. One benchmark times a whole selection change with its pending
// events, the other only the call that rebuilds the tab. main() prepares a temporary home and the
// edition's settings before either runs.
constexpr int kGraphics = 500;

// Selection indexes: s_all holds 0 to 499, s_texts the 250 odd numbers. They are cleared and
// filled again for each window, so they do not grow from one benchmark to the next.
QList<int> s_all, s_texts;

// A window with 500 graphics, half text boxes, half images, Format tab open.
std::unique_ptr<SKTWindowController> windowWithGraphics()
{
    auto window = std::make_unique<SKTWindowController>();
    window->show();
    s_all.clear();
    s_texts.clear();
    for (int i = 0; i < kGraphics; ++i) {
        SKTGraphicPtr g = i % 2 ? SKTGraphicPtr(std::make_shared<SKTText>()) : SKTGraphicPtr(std::make_shared<SKTImage>());
        // A grid of 25 in a row, 30 points apart, so the 25-point squares never touch. Number 26
        // lies at (40, 40).
        g->setBounds(QRectF(10 + (i % 25) * 30, 10 + (i / 25) * 30, 25, 25));
        g->setSelectable(true);
        window->document()->addInGraphics(g);
        s_all.append(i);
        if (i % 2)
            s_texts.append(i);
    }
    // The open undo group is closed before the clearing, so that the building of the page does not
    // stay behind in the undo list.
    window->document()->undoManager()->closeEventGroup();
    window->document()->undoManager()->removeAllActions();
    window->sidebarSwitchSegmentedControl()->segment(1)->click();
    QCoreApplication::processEvents();
    return window;
}

void BM_SelectionChangeRebuildsFormatTab(benchmark::State &state)
{
    auto window = windowWithGraphics();
    int round = 0;
    for (auto _ : state) {
        // Alternating selections, so every change is a real one.
        const QList<int> &selection = (round++ % 2) ? s_texts : s_all;
        QElapsedTimer clock;
        clock.start();
        window->editor()->changeSelectionIndexes(selection);
        // Inside the timed part, because work that the selection change puts off until the event
        // loop belongs to its cost.
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["sections"] = double(window->sideBarEntries().formatIconViews().size());
}
BENCHMARK(BM_SelectionChangeRebuildsFormatTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// The rebuild alone (sections, controls, bindings), without the canvas's
// redraw of the selection that a selection change also asks for.
void BM_RebuildFormatTabOnly(benchmark::State &state)
{
    auto window = windowWithGraphics();
    window->editor()->changeSelectionIndexes(s_all);
    // Work left over from the selection is finished here, before the first timing.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        window->showFormattingOptions();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Runs after the time is taken, so events caused by the rebuild are handled without being
        // counted and do not pile up for the next pass.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RebuildFormatTabOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zibbench-XXXXXX"));
    // Comes before the application and the settings are set up, so that they already see the
    // temporary home.
    benchsupport::useTemporaryHome(home);
    QApplication app(argc, argv);
    Bundle::setDisplayName(QStringLiteral("Brask"));
    EditionSettings::shared().reset();
    DataCentre::initializeData();
    // Set after the reset, so that these two values are the ones in force when the benchmarks make
    // their windows.
    EditionSettings::shared().showInspectorAtStart = true;
    EditionSettings::shared().dragAndDropEditor = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
