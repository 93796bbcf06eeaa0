// Figures of the page listing: laying out 500 tiles, and filtering 500 tile
// texts by a search text (as at each keystroke in the search field).
#include "window/listing/PageListingLayout.h"

#include <QList>
#include <QString>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTiles = 500;

// Every seventh tile, starting with the first, gets an invalid QSize, as a tile without a
// thumbnail. The rest vary in size: tile 8 is 208 x 158.
QList<QSize> thumbnails()
{
    QList<QSize> sizes;
    for (int i = 0; i < kTiles; ++i)
        sizes.append(i % 7 == 0 ? QSize() : QSize(200 + i % 50, 150 + i % 30));
    return sizes;
}

// The texts carry accents and capitals that the search text below lacks, so the filter is measured
// on more than plain ASCII.
QList<QString> tileTexts()
{
    QList<QString> texts;
    for (int i = 0; i < kTiles; ++i)
        texts.append(QStringLiteral("Page title %1 — Café Über page%1.varudid").arg(i));
    return texts;
}

void BM_LayOut500Tiles(benchmark::State &state)
{
    const QList<QSize> sizes = thumbnails();
    for (auto _ : state) {
        const PageListingLayout::Grid grid = PageListingLayout::layoutTiles(sizes, 230, int(state.range(0)), {});
        // Keeps the result in use, so that the compiler cannot drop the call being measured.
        benchmark::DoNotOptimize(grid.bottom);
    }
}
BENCHMARK(BM_LayOut500Tiles)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_Filter500Tiles(benchmark::State &state)
{
    const QList<QString> texts = tileTexts();
    for (auto _ : state) {
        const QList<int> passing = PageListingLayout::filter(texts, QStringLiteral("cafe uber page4"));
        benchmark::DoNotOptimize(passing.size());
    }
}
BENCHMARK(BM_Filter500Tiles)->Unit(benchmark::kMillisecond);

} // namespace
