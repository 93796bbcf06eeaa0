// Figures of the page model: graphics from PropertyDictionary values and
// back, and recording then undoing one change on many selected graphics.
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Cycles through six kinds, so 1,000 graphics hold 167 of each of the first four and 166 of each
// of the last two. The mix keeps a figure from resting on one kind.
SKTGraphicList makePage(int count)
{
    SKTGraphicList out;
    const char *kinds[] = {"SKTText", "SKTImage", "SKTLine", "SKTTable", "SKTRectangle", "SKTCircle"};
    for (int i = 0; i < count; ++i) {
        SKTGraphicPtr g = SKTGraphic::graphicWithProperties(QString::fromLatin1(kinds[i % 6]), {});
        g->setBounds(QRectF(i, i * 2, 100, 40));
        // The remainder keeps red between 0 and 254, within what QColor accepts; graphic 255
        // starts again at 0.
        g->setFillColor(QColor(i % 255, 10, 20));
        if (auto *t = dynamic_cast<SKTText *>(g.get()))
            t->setTextString(QStringLiteral("Text box %1").arg(i));
        out.append(g);
    }
    return out;
}

// The dictionaries are prepared once, ahead of the loop. An iteration makes graphics from them and
// turns those into dictionaries again, so both directions are in the one figure.
void BM_GraphicsFromDictionariesAndBack(benchmark::State &state)
{
    const int n = int(state.range(0));
    QVariantList dictionaries;
    for (const PropertyDictionary &d : SKTGraphic::propertiesWithGraphics(makePage(n)))
        dictionaries.append(d);
    for (auto _ : state) {
        const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(dictionaries);
        const QList<PropertyDictionary> back = SKTGraphic::propertiesWithGraphics(graphics);
        benchmark::DoNotOptimize(back.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GraphicsFromDictionariesAndBack)->Arg(1000)->Unit(benchmark::kMillisecond);

// The page is made once; each pass writes it to clipboard data and reads new graphics back from
// that data. Items are counted as graphics, so one round trip of 1,000 counts as 1,000.
void BM_ClipboardBlockRoundTrip(benchmark::State &state)
{
    const SKTGraphicList page = makePage(int(state.range(0)));
    for (auto _ : state) {
        const auto data = SKTGraphic::pasteboardDataWithGraphics(page);
        const auto graphics = SKTGraphic::graphicsWithPasteboardData(*data);
        benchmark::DoNotOptimize(graphics->size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClipboardBlockRoundTrip)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RecordAndUndoOneChangeOnSelection(benchmark::State &state)
{
    const int n = int(state.range(0));
    SKTDocument doc;
    const SKTGraphicList page = makePage(n);
    QList<int> indexes;
    for (int i = 0; i < n; ++i)
        indexes.append(i);
    // The insertion is kept out of the undo record, so that the undo in the loop meets only the
    // moves.
    doc.undoManager()->disableUndoRegistration();
    doc.insertGraphics(page, indexes);
    doc.undoManager()->enableUndoRegistration();
    UndoManager *um = doc.undoManager();
    for (auto _ : state) {
        // One move of the whole selection, then its undo.
        for (const SKTGraphicPtr &g : page)
            g->setXPosition(g->xPosition() + 1);
        // No event loop runs here to end the group, so it is closed by hand before undo, which
        // then takes back the moves of the whole selection together.
        um->closeEventGroup();
        um->undo();
        // Clears what the undo leaves behind, such as the redo side, so each iteration starts with
        // an empty record and the figure does not grow with the number of iterations.
        um->removeAllActions();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RecordAndUndoOneChangeOnSelection)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before the run, since it reads the command-line options, such as the filter, that
    // decide which benchmarks are run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
