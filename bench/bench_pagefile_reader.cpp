// Reading a stored page into graphics: presentObjects (rules, body texts,
// picture files from the page folder) and the holder conversion, for a page
// of 200 and one of 2,000 mixed objects (text boxes, snippets, images with
// their files, lines, tables, a slideshow and a gallery grid), written by
// our own generator in its design form.
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "pagefile/StoredPageReader.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

namespace {

// A generated page with the folder it lives in. The folder is deleted with this object, so
// pagePath is valid only as long as the object exists.
struct StoredPage
{
    QTemporaryDir site;
    QString pageName;
    QString pagePath;
    // The same text as in the page file. The benchmarks pass it on directly and so do not time
    // reading that file.
    QString text;
};

// Gives a new graphic SKTNone for its group, slide show, form and section numbers, so that it
// counts as standing alone. Called on each graphic before the setters of its kind.
void prepare(SKTGraphic &g)
{
    g.setGroupNumber(SKTNone);
    g.setSlideShowNumber(SKTNone);
    g.setFormTag(SKTNone);
    g.setFormOptionTag(SKTNone);
    g.setSectionNumber(SKTNone);
}

// Sets the edition, fills a document with a fixed mix of objects, generates the page text and
// writes it to a file. The settings are not put back, so the timed reads run under the same ones.
std::unique_ptr<StoredPage> makeStoredPage(int objects)
{
    EditionSettings &e = EditionSettings::shared();
    e.selectEdition(QStringLiteral("HTML Zib Pro"));
    e.bundleVersion = QStringLiteral("1.0.0");
    e.responsiveMode = false;
    e.tablesHoldImages = true;
    e.pageDocumentExtension = QStringLiteral("varudid");

    auto page = std::make_unique<StoredPage>();
    // The count is part of the name, as in bench200 and bench2000, which keeps the two pages
    // apart.
    page->pageName = QStringLiteral("bench%1").arg(objects);
    SKTDocument doc;
    doc.setPageName(page->pageName);
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    doc.setTempSavePathLocal(page->site.path());
    QImage pixels(24, 16, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    int imageNumber = 1;
    for (int i = 0; i < objects; ++i) {
        // Twenty objects a row, in cells of 40 by 30: i = 45 is column 5 of row 2, so x 210, y 70.
        // At 36 by 24 the rectangles do not touch.
        const QRectF r(10 + (i % 20) * 40, 10 + (i / 20) * 30, 36, 24);
        SKTGraphicPtr g;
        // Ten objects make one round of the mix: four texts, one snippet, two images, two lines
        // and a table. A page of 200 therefore has 80 texts, 20 snippets, 40 images, 40 lines and
        // 20 tables.
        switch (i % 10) {
        case 0: case 1: case 2: {
            auto t = std::make_shared<SKTText>();
            prepare(*t);
            t->setTextType(QStringLiteral("Text"));
            t->setFontFamily(QStringLiteral("DejaVu Sans"));
            t->setFontSize(14);
            t->setTextHexColorString(QStringLiteral("333333"));
            t->setTextString(QStringLiteral("Text number %1 with <b>some</b> & words\nand a second line").arg(i));
            // Within cases 0 to 2 this picks i = 0, 12, 21, 30 and so on, so one object in ten
            // carries a link.
            if (i % 3 == 0) {
                t->setLink(QStringLiteral("https://example.com/page%1.html").arg(i));
                t->setLinkOption(QStringLiteral("_blank"));
            }
            g = t;
            break;
        }
        case 3: {
            auto t = std::make_shared<SKTText>();
            prepare(*t);
            t->setTextType(QStringLiteral("HTMLSnippet"));
            t->setTextString(QStringLiteral("<div>snippet %1</div>\n<p>two</p>").arg(i));
            g = t;
            break;
        }
        case 4: case 5: {
            auto img = std::make_shared<SKTImage>();
            prepare(*img);
            img->setInputImage(pixels);
            img->set_contents(pixels);
            // Images have their own counter, so the names run without gaps: i = 4 is image1, i = 5
            // image2 and i = 14 image3. Two images with one name would share a picture file.
            img->setImageName(QStringLiteral("image%1").arg(imageNumber++));
            img->setImageType(QStringLiteral("PNG"));
            g = img;
            break;
        }
        case 6: case 7: {
            auto line = std::make_shared<SKTLine>();
            prepare(*line);
            line->setBeginPoint(r.topLeft());
            line->setEndPoint(r.bottomRight());
            g = line;
            break;
        }
        case 8: {
            auto table = std::make_shared<SKTTable>();
            prepare(*table);
            table->setGridType(QStringLiteral("table"));
            table->setNumOfRows(2);
            table->setNumOfColumns(2);
            myTextViewList cells;
            // The cell number gives the place, row by row: c = 3 is row 1, column 1. Two cells of
            // 18 by 12 each way exactly fill the 36 by 24 rectangle.
            for (int c = 0; c < 4; ++c) {
                auto cell = std::make_shared<myTextView>();
                cell->setRowSpot(c / 2);
                cell->setColumnSpot(c % 2);
                cell->setWidth(18);
                cell->setHeight(12);
                cell->setText(QStringLiteral("c%1").arg(c));
                cells.append(cell);
            }
            table->setCellHelperArray(cells);
            g = table;
            break;
        }
        default: {
            auto t = std::make_shared<SKTText>();
            prepare(*t);
            t->setTextType(QStringLiteral("Text"));
            t->setFontFamily(QStringLiteral("DejaVu Serif"));
            t->setTextString(QStringLiteral("Second text %1").arg(i));
            g = t;
        }
        }
        // Common to all kinds, so each case, the default included, must have set g before this
        // point.
        g->setBounds(r);
        doc.insertGraphic(g, 0);
    }
    GeneratorInputs in;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 1.0;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    in.cleanUpPageFolder = false;
    page->text = PageGenerator::generateSourceCode(doc, page->pageName, false, false, in);
    page->pagePath = QDir(page->site.path()).filePath(page->pageName + QStringLiteral(".html"));
    QFile f(page->pagePath);
    // The checks run from left to right, so an empty text aborts before the file is opened. UTF-8
    // matches the encoding set on the document. The file is closed when f goes out of scope on
    // return.
    if (page->text.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(page->text.toUtf8()) < 0)
        std::abort();
    return page;
}

// Keeps one page per object count, so benchmarks with the same argument share it. It is built at
// the first request, which the benchmarks make before their loops.
StoredPage &storedPage(int objects)
{
    static std::map<int, std::unique_ptr<StoredPage>> pages;
    // Looking up a new count adds an empty slot, which the next lines fill. References into a map
    // stay valid when other counts are added.
    auto &slot = pages[objects];
    if (!slot)
        slot = makeStoredPage(objects);
    return *slot;
}

// A document prepared as the open sequence prepares it.
std::unique_ptr<SKTDocument> documentFor(const StoredPage &page)
{
    auto doc = std::make_unique<SKTDocument>();
    doc->setPageName(page.pageName);
    doc->setPageFileExtension(QStringLiteral("html"));
    doc->setPagePath(page.pagePath);
    // Both paths lead to the folder the page was generated in, where its picture files belong.
    doc->setOpenWebsiteFolderTempPath(page.site.path());
    doc->setTempSavePathLocal(page.site.path());
    return doc;
}

// Runs the first half of a read. A missing result aborts, so a failed read cannot show up as a
// very quick one.
HolderViewList holdersOf(SKTDocument &doc, const StoredPage &page)
{
    const auto holders = StoredPageReader(doc).presentObjects(page.text, page.pageName, page.site.path(), page.pageName, page.pagePath);
    if (!holders)
        std::abort();
    return *holders;
}

// The whole read: rules and texts into holders, holders into graphics.
void BM_ReadStoredPage(benchmark::State &state)
{
    StoredPage &page = storedPage(int(state.range(0)));
    qsizetype graphics = 0;
    for (auto _ : state) {
        // Made anew each round, so nothing from the last read is left in it. Its set-up is part of
        // the measured time.
        auto doc = documentFor(page);
        const SKTGraphicList read =
            SKTGraphic::graphicsWithProperties(holdersOf(*doc, page), page.pageName + QStringLiteral(".html"));
        graphics = read.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["graphics"] = double(graphics);
    // Gives the library the object count, so it can fit the times at 200 and 2,000 to a straight
    // line and report how well they follow it.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadStoredPage)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The two halves on their own.
void BM_PresentObjects(benchmark::State &state)
{
    StoredPage &page = storedPage(int(state.range(0)));
    for (auto _ : state) {
        auto doc = documentFor(page);
        benchmark::DoNotOptimize(holdersOf(*doc, page));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PresentObjects)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_HoldersIntoGraphics(benchmark::State &state)
{
    StoredPage &page = storedPage(int(state.range(0)));
    for (auto _ : state) {
        // The first half runs with the clock stopped, so only the conversion is measured, along
        // with destroying the document and the holders at the end of the round.
        state.PauseTiming();
        auto doc = documentFor(page);
        const HolderViewList holders = holdersOf(*doc, page);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SKTGraphic::graphicsWithProperties(holders, page.pageName + QStringLiteral(".html")));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HoldersIntoGraphics)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
