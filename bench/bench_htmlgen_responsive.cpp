// Publishing a responsive page of 20 sections of 3 columns holding 200 and
// 2,000 text boxes: the writers' fragments and the section arrangement.
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"

#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {
// Builds a page of 20 stacked sections with three columns each, spreads text boxes evenly over the
// 60 columns and times the generator on it. The sections are put in first and stay the same at
// both sizes, so the difference between the rows comes from the text boxes. The benchmark changes
// the shared edition settings for its run and puts them back at the end.
std::shared_ptr<SKTTable> section(double top)
{
    auto t = std::make_shared<SKTTable>();
    t->setGridType(QStringLiteral("section"));
    t->setNumOfRows(1);
    t->setNumOfColumns(3);
    myTextViewList cells;
    for (int c = 0; c < 3; ++c) {
        auto cell = myTextView::initWithFrame(QRectF());
        cell->setRowSpot(0);
        cell->setColumnSpot(c);
        cell->setWidth(300);
        cell->setHeight(1000);
        cell->setTextStorage(std::make_shared<QTextDocument>());
        // Of a grid of 12, each cell takes 4 from the small size up, so three stand side by side.
        // At the smallest size each takes all 12 and they stack.
        cell->setXsGridColumns(12);
        cell->setSmallGridColumns(4);
        cell->setMediumGridColumns(4);
        cell->setLargeGridColumns(4);
        cells.append(cell);
    }
    t->setCellHelperArray(cells);
    const QRectF box(0, top, 900, 1000);
    // The same rectangle serves as the box without padding, without margin and without handle, so
    // the section has no padding or margin of its own.
    t->setNoPaddingNoMarginRect(box);
    t->setNoMarginRect(box);
    t->setBoundsWithoutHandle(box);
    // The qualified name calls the base class's version directly and goes past any override in
    // SKTTable.
    t->SKTGraphic::setBounds(box);
    // Comes last because it needs the cells and the rectangles set above.
    t->layoutCells();
    return t;
}

std::unique_ptr<SKTDocument> makeResponsivePage(int objects)
{
    auto doc = std::make_unique<SKTDocument>();
    doc->setPageFileExtension(QStringLiteral("html"));
    doc->setEncodingType(QStringLiteral("UTF-8"));
    for (int s = 0; s < 20; ++s)
        doc->insertGraphic(section(s * 1000.0), 0);
    for (int i = 0; i < objects; ++i) {
        auto t = std::make_shared<SKTText>();
        t->setTextType(QStringLiteral("Text"));
        t->setTextString(QStringLiteral("Text number %1 with some words").arg(i));
        // Spread over the 60 columns, stacked inside each.
        const int column = i % 60, row = i / 60;
        // Box 64 has column 4 and row 1, so it goes to section 1, cell 1, at x = 310 and y = 1040.
        const int s = column / 3, c = column % 3;
        // The row wraps after 30, so the lowest box ends at 904 and stays inside its 1000-point
        // section. With 2,000 boxes the rows reach 33, and the last few lie on top of the first.
        t->setBounds(QRectF(c * 300 + 10, s * 1000 + 10 + (row % 30) * 30, 250, 24));
        doc->insertGraphic(t, 0);
    }
    return doc;
}

void BM_PublishResponsivePage(benchmark::State &state)
{
    // A copy of the whole object, since selecting an edition may change more than the one flag set
    // below.
    EditionSettings saved = EditionSettings::shared();
    EditionSettings::shared().selectEdition(QStringLiteral("Zib Responsive"));
    EditionSettings::shared().responsiveMode = true;
    auto doc = makeResponsivePage(int(state.range(0)));
    GeneratorInputs in;
    in.writeFiles = false;
    in.cleanUpPageFolder = false;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 1.0;
    in.imageCompression = 0;
    qsizetype length = 0;
    for (auto _ : state) {
        const QString page = PageGenerator::generateSourceCode(*doc, QStringLiteral("bench"), true, false, in);
        length = page.size();
        benchmark::DoNotOptimize(page);
    }
    // The page's length must grow with the objects too, or the time cannot.
    state.counters["chars"] = double(length);
    state.SetComplexityN(state.range(0));
    EditionSettings::shared() = saved;
}
BENCHMARK(BM_PublishResponsivePage)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
} // namespace
