// Generating both forms of a page of mixed objects (text boxes, snippets,
// images, lines, tables), 200 and 2,000 objects. Picture files are not
// written (display run), so the figures are the generator's own cost.
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {
// Builds a page in memory and times the generator on it, once for each value of the flag that
// picks the form of the page. The kinds of object repeat in a cycle of five, so the mix stays the
// same at both sizes and only the number grows. The benchmark selects the edition before building
// the page, and main() runs it all without a display.
std::unique_ptr<SKTDocument> makePage(int objects)
{
    auto doc = std::make_unique<SKTDocument>();
    doc->setPageFileExtension(QStringLiteral("html"));
    doc->setEncodingType(QStringLiteral("UTF-8"));
    QImage pixels(8, 8, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    for (int i = 0; i < objects; ++i) {
        // Twenty objects in a row, 40 points apart across and 30 down, so none overlap. Object 21
        // lies at (50, 40).
        const QRectF r(10 + (i % 20) * 40, 10 + (i / 20) * 30, 36, 24);
        SKTGraphicPtr g;
        // Of 200 objects, 40 fall to each remainder: text, HTML snippet, image, line and a second
        // text. That makes 80 text boxes in all.
        switch (i % 5) {
        case 0: case 1: {
            auto t = std::make_shared<SKTText>();
            t->setTextType(i % 5 == 0 ? QStringLiteral("Text") : QStringLiteral("HTMLSnippet"));
            // The tags and the ampersand give the writers special characters to deal with in both
            // the text and the snippet.
            t->setTextString(QStringLiteral("Text number %1 with <b>some</b> & words").arg(i));
            g = t;
            break;
        }
        case 2: {
            auto img = std::make_shared<SKTImage>();
            img->setInputImage(pixels);
            img->set_contents(pixels);
            // The number keeps the names apart: object 2 becomes image3 and object 7 becomes
            // image8.
            img->setImageName(QStringLiteral("image%1").arg(i + 1));
            img->setImageType(QStringLiteral("PNG"));
            g = img;
            break;
        }
        case 3:
            g = std::make_shared<SKTLine>();
            break;
        default: {
            auto t = std::make_shared<SKTText>();
            t->setTextType(QStringLiteral("Text"));
            t->setTextString(QStringLiteral("Second text %1").arg(i));
            g = t;
        }
        }
        // Set after the switch, so that every kind, the line included, gets its place in the grid.
        g->setBounds(r);
        doc->insertGraphic(g, 0);
    }
    return doc;
}

void BM_GenerateBothForms(benchmark::State &state)
{
    EditionSettings::shared().selectEdition(QStringLiteral("HTML Zib Pro"));
    auto doc = makePage(int(state.range(0)));
    GeneratorInputs in;
    in.writeFiles = false;
    in.cleanUpPageFolder = false;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 1.0;
    // One pass makes both forms, so the reported time is the sum of the two. DoNotOptimize keeps
    // the compiler from dropping results nobody reads.
    for (auto _ : state) {
        benchmark::DoNotOptimize(PageGenerator::generateSourceCode(*doc, QStringLiteral("bench"), false, false, in));
        benchmark::DoNotOptimize(PageGenerator::generateSourceCode(*doc, QStringLiteral("bench"), true, false, in));
    }
    // The number of objects is the N of the complexity fit, which is set to linear growth over the
    // 200 and 2,000 rows.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GenerateBothForms)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is made, so it has to be set before that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
