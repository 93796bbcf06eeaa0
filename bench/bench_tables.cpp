// Figures of the table edits on a 40 x 40 table holding 100 pictures: a row
// and a column inserted at the current cell, a refresh that adds a row and a
// column, and the undo of an insert.
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "insertion/TableEditor.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "platform/UndoManager.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 40;
constexpr int kPictures = 100;

// Members are built in the order declared, and each needs the one before: the inserter takes the
// document, the editor takes the inserter. Keep that order.
struct BigTable
{
    SKTDocument doc;
    ObjectInserter inserter{&doc};
    TableEditor editor{inserter};
    std::shared_ptr<SKTTable> table;

    BigTable()
    {
        // The loops never return to the event loop between edits, and they count on one undo()
        // taking back exactly the last edit.
        doc.undoManager()->setGroupsByEvent(false);
        table = inserter.addTable_drag(QPointF(0, 0));
        myTextViewList cells;
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                myTextViewPtr cell = ObjectInserter::createNewTableCell();
                cell->setRowSpot(r);
                cell->setColumnSpot(c);
                cell->setWidth(60);
                cell->setHeight(30);
                cell->setText(QStringLiteral("%1,%2").arg(r).arg(c));
                cells.append(cell);
            }
        }
        // The 1,600 cells and both counts are set together, as the counts must describe the grid
        // just built. The bounds further down are computed from the finished table.
        table->setCellHelperArray(cells);
        table->setNumOfRows(kSide);
        table->setNumOfColumns(kSide);
        for (int i = 0; i < kPictures; ++i) {
            auto p = std::make_shared<TransformView>();
            p->setImageName(QStringLiteral("image%1").arg(i));
            // Spreads the pictures without randomness: picture 1 lies at row 7, column 13, and
            // picture 6 at row 2, column 38. Both sequences repeat after 40, so picture 40 shares
            // the cell of picture 0, and each used cell holds two or three.
            p->setRowSpot((i * 7) % kSide);
            p->setColumnSpot((i * 13) % kSide);
            table->addIntoImageArray(p);
        }
        table->setBounds(QRectF(0, 0, table->tableTotalCellWidth(), table->tableTotalCellHeight()));
        inserter.assignNewSelectedTable(table);
        // The touch point is the middle of cell (20, 20), so the edits happen in the centre of the
        // table and not at an edge.
        inserter.setLastTouchPoint(QRectF(table->grabSelectedCellRect(kSide / 2, kSide / 2)).center());
        // Drops what the setup recorded, so the first undo() in a benchmark meets only that
        // benchmark's edit.
        doc.undoManager()->removeAllActions();
    }
};

// The check and the undo run with the clock stopped. The undo brings the table back to 40 rows, so
// the rounds do not work on an ever larger table.
void BM_InsertRow(benchmark::State &state)
{
    BigTable page;
    for (auto _ : state) {
        page.editor.insertTableRow();
        state.PauseTiming();
        if (page.table->numOfRows() != kSide + 1)
            state.SkipWithError("no row was inserted");
        page.doc.undoManager()->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertRow)->Unit(benchmark::kMillisecond);

void BM_InsertColumn(benchmark::State &state)
{
    BigTable page;
    for (auto _ : state) {
        page.editor.insertTableColumn();
        state.PauseTiming();
        if (page.table->numOfColumns() != kSide + 1)
            state.SkipWithError("no column was inserted");
        page.doc.undoManager()->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertColumn)->Unit(benchmark::kMillisecond);

void BM_RefreshAddingARowAndAColumn(benchmark::State &state)
{
    BigTable page;
    for (auto _ : state) {
        // Sets the counts to a fixed 41 instead of adding to the current value, then leaves it to
        // refreshTable to bring the table into line.
        page.table->setNumOfRows(kSide + 1);
        page.table->setNumOfColumns(kSide + 1);
        page.editor.refreshTable();
        state.PauseTiming();
        page.doc.undoManager()->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RefreshAddingARowAndAColumn)->Unit(benchmark::kMillisecond);

// The reverse of BM_InsertRow: here the insert is the untimed preparation and the undo is
// measured.
void BM_UndoOfAnInsertedRow(benchmark::State &state)
{
    BigTable page;
    for (auto _ : state) {
        state.PauseTiming();
        page.editor.insertTableRow();
        state.ResumeTiming();
        page.doc.undoManager()->undo();
        if (page.table->numOfRows() != kSide)
            state.SkipWithError("the inserted row was not undone");
    }
}
BENCHMARK(BM_UndoOfAnInsertedRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
