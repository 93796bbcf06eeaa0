// Figures of the inspector: 1,000 selected graphics, their bindings
// restored with merged values, then one opacity edit through the field.
// The sized rows at 100 and 1,000 graphics give the growth.
#include "BenchSupport.h"
#include "canvas/SKTCanvasEditor.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "inspector/InspectorBinder.h"
#include "inspector/InspectorControls.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/Bundle.h"
#include "platform/UndoManager.h"
#include "window/SKTWindowController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times two things a user does with many graphics selected: selecting them all, which restores the
// inspector's bindings, and typing one opacity for all of them. Each is written once as a function
// that takes a count, and is registered both at 1,000 graphics and at the sizes used for the
// growth figure. The timed parts include the pending events, and each pass checks afterwards that
// the action really took effect.
constexpr int kGraphics = 1000;

std::unique_ptr<SKTWindowController> windowWithGraphics(int count = kGraphics)
{
    auto window = std::make_unique<SKTWindowController>();
    window->show();
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<SKTText>();
        // Forty in a row, 20 points apart with sides of 18, so none overlap. Number 41 lies at
        // (30, 30).
        t->setBounds(QRectF(10 + (i % 40) * 20, 10 + (i / 40) * 20, 18, 18));
        t->setSelectable(true);
        // Neighbours differ, 0.7 for even and 0.3 for odd numbers, so the inspector has unlike
        // values to merge.
        t->setOpacity(i % 2 ? 0.3 : 0.7);
        window->document()->addInGraphics(t);
    }
    // Closing the group first lets the clearing take the building of the page out of the undo list
    // too.
    window->document()->undoManager()->closeEventGroup();
    window->document()->undoManager()->removeAllActions();
    QCoreApplication::processEvents();
    return window;
}

QList<int> everyIndex(int count = kGraphics)
{
    QList<int> all;
    for (int i = 0; i < count; ++i)
        all.append(i);
    return all;
}

void selectAndRestoreBindings(benchmark::State &state, int count)
{
    auto window = windowWithGraphics(count);
    const QList<int> all = everyIndex(count);
    for (auto _ : state) {
        // The selection is emptied outside the timed part, so each pass measures the full step
        // from nothing selected to all selected.
        window->editor()->changeSelectionIndexes({});
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        // The canvas's selection change restores the bindings with merged values.
        window->editor()->changeSelectionIndexes(all);
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Without this check a selection that did not happen would look like a very fast one.
        if (window->editor()->selectionIndexes().size() != count)
            state.SkipWithError("not every graphic was selected");
    }
}

void BM_SelectAndRestoreBindings(benchmark::State &state)
{
    selectAndRestoreBindings(state, kGraphics);
}
BENCHMARK(BM_SelectAndRestoreBindings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SelectAndBind(benchmark::State &state)
{
    selectAndRestoreBindings(state, int(state.range(0)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelectAndBind)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)
    ->Complexity(benchmark::oN);

void setOpacityOfAll(benchmark::State &state, int count)
{
    auto window = windowWithGraphics(count);
    // Selected once, before the loop, because the edit in the field applies to the selection.
    window->editor()->changeSelectionIndexes(everyIndex(count));
    QCoreApplication::processEvents();
    QLineEdit *field = window->inspectorControls()->textField(QStringLiteral("opacityTextField"));
    int round = 0;
    for (auto _ : state) {
        // The value changes in every pass, 0.6 first and then 0.5, so no edit repeats the value
        // already there. Neither equals the 0.3 or 0.7 the graphics start with.
        const QString value = (round++ % 2) ? QStringLiteral("0.5") : QStringLiteral("0.6");
        QElapsedTimer clock;
        clock.start();
        field->setText(value);
        // setText clears the modified mark, so it is set again afterwards to make the change look
        // typed. editingFinished is emitted by hand because no Return key or loss of focus takes
        // place here.
        field->setModified(true);
        Q_EMIT field->editingFinished();
        QCoreApplication::processEvents();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // The first graphic stands for all. The comparison allows for rounding between the text
        // and the stored number.
        if (!qFuzzyCompare(window->document()->graphics().first()->opacity(), value.toDouble()))
            state.SkipWithError("the field did not set the opacity");
    }
}

void BM_SetOpacityOfAllThroughTheField(benchmark::State &state)
{
    setOpacityOfAll(state, kGraphics);
}
BENCHMARK(BM_SetOpacityOfAllThroughTheField)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SetOpacityOfAll(benchmark::State &state)
{
    setOpacityOfAll(state, int(state.range(0)));
    state.SetComplexityN(state.range(0));
}
// The linear fit needs rows of different sizes, so these two stand apart from the fixed row of
// 1,000 above.
BENCHMARK(BM_SetOpacityOfAll)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zibbench-XXXXXX"));
    // The home is moved before the application is made, so that nothing set up later uses the
    // user's own.
    benchsupport::useTemporaryHome(home);
    QApplication app(argc, argv);
    Bundle::setDisplayName(QStringLiteral("HTML Zib Pro"));
    EditionSettings::shared().reset();
    DataCentre::initializeData();
    // Set before any window is made, since the opacity benchmark needs the inspector's field in
    // its window.
    EditionSettings::shared().showInspectorAtStart = true;
    EditionSettings::shared().dragAndDropEditor = false;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
