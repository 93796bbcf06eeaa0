// Figures of the Format tab: a selection change with 500 graphics selected
// rebuilds the tab and restores its bindings.
#include "canvas/SKTCanvasEditor.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "platform/Bundle.h"
#include "platform/UndoManager.h"
#include "window/SegmentedControl.h"
#include "window/SKTWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kGraphics = 500;

void BM_SelectionChangeRebuildsFormatTab(benchmark::State &state)
{
    auto window = std::make_unique<SKTWindowController>();
    window->show();
    QList<int> all, texts;
    for (int i = 0; i < kGraphics; ++i) {
        SKTGraphicPtr g = i % 2 ? SKTGraphicPtr(std::make_shared<SKTText>()) : SKTGraphicPtr(std::make_shared<SKTImage>());
        g->setBounds(QRectF(10 + (i % 25) * 30, 10 + (i / 25) * 30, 25, 25));
        g->setSelectable(true);
        window->document()->addInGraphics(g);
        all.append(i);
        if (i % 2)
            texts.append(i);
    }
    window->document()->undoManager()->closeEventGroup();
    window->document()->undoManager()->removeAllActions();
    window->sidebarSwitchSegmentedControl()->segment(1)->click();
    QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        // Alternating selections, so every change is a real one.
        const QList<int> &selection = (round++ % 2) ? texts : all;
        QElapsedTimer clock;
        clock.start();
        window->editor()->changeSelectionIndexes(selection);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["sections"] = double(window->formatIconViews().size());
}
BENCHMARK(BM_SelectionChangeRebuildsFormatTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zibbench-XXXXXX"));
    for (const char *dir : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(dir, home.path().toUtf8());
    QApplication app(argc, argv);
    Bundle::setDisplayName(QStringLiteral("Brask"));
    EditionSettings::shared().reset();
    DataCentre::initializeData();
    EditionSettings::shared().showInspectorAtStart = true;
    EditionSettings::shared().dragAndDropEditor = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
