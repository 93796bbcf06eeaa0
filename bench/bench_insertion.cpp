// Figures of the section rules on a responsive page of 40 sections with 25
// members each: a table dropped into a middle section (its cell rectangle,
// making room with growth and pushes, membership, insert) and the
// realignment of every section's members.
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "platform/UndoManager.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSections = 40;
constexpr int kMembers = 25;

struct ResponsivePage
{
    SKTDocument doc;
    ObjectInserter inserter{&doc};
    std::shared_ptr<SKTTable> middle;
    std::shared_ptr<SKTTable> next;

    ResponsivePage()
    {
        EditionSettings &e = EditionSettings::shared();
        e.responsiveMode = true;
        e.defaultSectionWidth = 1200;
        e.defaultSectionHeight = 420;
        doc.undoManager()->setGroupsByEvent(false);
        const QStringList spans = {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")};
        for (int s = 0; s < kSections; ++s) {
            auto section = inserter.addSection(spans, 3, QPointF(0, s * 490));
            section->drawBoxModel();
            // Members fill the three cells from top to bottom, 50 points apart,
            // so a drop near a cell's top makes the section grow into the next.
            for (int m = 0; m < kMembers; ++m) {
                const QRect cell = section->grabSelectedCellRect(0, m % 3);
                TextBoxRequest box;
                box.text = QStringLiteral("Member %1").arg(m);
                box.frame = QRectF(cell.x(), cell.y() + 10 + (m / 3) * 50, cell.width(), 40);
                inserter.addTextBox(box);
            }
            if (s == kSections / 2)
                middle = section;
            if (s == kSections / 2 + 1)
                next = section;
        }
        doc.undoManager()->removeAllActions();
    }
};

void BM_TableDroppedIntoAMiddleSection(benchmark::State &state)
{
    ResponsivePage page;
    const QRect cell = page.middle->grabSelectedCellRect(0, 1);
    const QPointF drop(cell.x() + 20, cell.y() + 30);
    UndoManager *undo = page.doc.undoManager();
    // The drop grows the middle section and pushes the ones below it.
    const double middleHeight = page.middle->bounds().height();
    const double nextTop = page.next->bounds().y();
    page.inserter.addTable_Responsive({QStringLiteral("6"), QStringLiteral("6")}, 2, drop);
    state.counters["grown"] = page.middle->bounds().height() - middleHeight;
    state.counters["pushed"] = page.next->bounds().y() - nextTop;
    undo->undo();
    undo->removeAllActions();
    for (auto _ : state) {
        auto table = page.inserter.addTable_Responsive({QStringLiteral("6"), QStringLiteral("6")}, 2, drop);
        benchmark::DoNotOptimize(table.get());
        state.PauseTiming();
        undo->undo();
        undo->removeAllActions();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TableDroppedIntoAMiddleSection)->Unit(benchmark::kMillisecond);

void BM_ReAlignAllSectionObjects(benchmark::State &state)
{
    ResponsivePage page;
    for (auto _ : state)
        page.inserter.sections().reAlignAllSectionObjects();
}
BENCHMARK(BM_ReAlignAllSectionObjects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
