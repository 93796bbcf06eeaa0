// Opening a page document: unpack the package into a received-pages work
// folder, read the page file, its markers and objects, load the pictures
// and build the graphics. One page of 200 objects (180 text boxes, 20
// pictures with their PNG files), written by our own generator and packed
// by our own packer.
#include "htmlgen/PageGenerator.h"
#include "model/FreeObjectDefaults.h"
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/StoredPageReader.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PagePackage.h"
#include "model/PageTextFile.h"
#include "platform/UndoManager.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A photo-like picture: noise, so that PNG files have realistic sizes.
QImage noisyPicture(int w, int h, quint32 startValue)
{
    // Only blue is random, from 0 to 63. Red is a ramp across the width, shifted by the start
    // value, and green a ramp down the height. The mask wraps both: at x = 250 with start value 1,
    // red is 257 & 255 = 1.
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(startValue);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x + int(startValue) * 7) & 0xFF, (y * 3) & 0xFF, int(rng.bounded(64)));
    }
    return img;
}

// Builds one page document on disk under its own edition settings. The constructor sets the
// settings, fills a document, generates the page text, writes the files and packs them, in that
// order.
struct OpenFixture
{
    QTemporaryDir temp;
    // A copy taken while the members are initialised, so before the constructor body changes the
    // shared settings. The destructor puts it back.
    EditionSettings saved = EditionSettings::shared();
    QString archive;
    int objects = 0;

    OpenFixture()
    {
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.bundleVersion = QStringLiteral("1.0.0");
        e.pageDocumentExtension = QStringLiteral("varudid");
        // Points the work folder into the temporary folder, so unpacked pages are removed with the
        // fixture.
        e.tempWorkFolderPath = temp.path() + QStringLiteral("/work");
        e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        e.responsiveMode = false;
        e.separateCSSFile = false;
        e.usesPageTitles = true;
        QDir().mkpath(e.tempWorkFolderPath);

        // Lays the page out as the packer expects it: a page folder, with the page file and
        // thumbnails of the same name beside it. The packer is given the folder's path alone.
        const QString staging = temp.path() + QStringLiteral("/staging");
        const QString pageFolder = staging + QStringLiteral("/Bench");
        QDir().mkpath(pageFolder);
        SKTDocument doc;
        doc.setTempSavePathLocal(temp.path() + QStringLiteral("/gen"));
        doc.setPageName(QStringLiteral("Bench"));
        doc.setPageOfficialName(QStringLiteral("Benchmark page"));
        for (int i = 0; i < 180; ++i) {
            auto t = std::make_shared<SKTText>();
            giveFreeObjectDefaults(*t, QStringLiteral("Bench"));
            t->setTextType(QStringLiteral("Text"));
            // The ampersand, the tags and the line break give the generator and the reader more to
            // handle than plain words.
            t->setTextString(QStringLiteral("Paragraph %1: fresh bread & rolls, <b>daily</b>.\nSecond line %1.").arg(i));
            // Three columns 320 apart and rows 60 apart: i = 4 lands at x 330, y 70, and the last
            // box, i = 179, at x 650, y 3550.
            t->setBounds(QRectF(10 + (i % 3) * 320, 10 + (i / 3) * 60, 300, 50));
            t->setFontFamily(QStringLiteral("DejaVu Sans"));
            t->setFontSize(14);
            t->setTextHexColorString(QStringLiteral("333333"));
            t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
            t->setBorderHexColorString(QStringLiteral("000000"));
            t->setLinkType(QStringLiteral("text"));
            t->setTextLineBreakType(QStringLiteral("Add Line Breaks"));
            doc.insertGraphic(t, 0);
        }
        for (int i = 0; i < 20; ++i) {
            const QString name = QStringLiteral("image%1").arg(i + 1);
            // The start value differs for each picture, so no two picture files are the same.
            const QImage px = noisyPicture(240, 160, quint32(i + 1));
            auto image = std::make_shared<SKTImage>();
            giveFreeObjectDefaults(*image, QStringLiteral("Bench"));
            image->setInputImage(px);
            image->set_contents(px);
            // One column to the right of the text, whose last column ends at 650 + 300 = 950.
            // Pictures are 160 high and 170 apart, so they do not overlap.
            image->setBounds(QRectF(980, 10 + i * 170, 240, 160));
            image->setImageName(name);
            image->setImageType(QStringLiteral("PNG"));
            image->setBorderHexColorString(QStringLiteral("000000"));
            doc.insertGraphic(image, 0);
            // The file name must match the image name and type set above, since the page refers to
            // the picture by them.
            px.save(pageFolder + u'/' + name + QStringLiteral(".PNG"), "PNG");
        }
        // Taken from the document rather than from the loop counts, so the counter reports what
        // the document really holds.
        objects = int(doc.graphics().size());
        GeneratorInputs in;
        in.internetConnection = true;
        in.backgroundQualityPercentage = 0.0;
        in.pageColorHexString = QStringLiteral("FFFFFF");
        in.cleanUpPageFolder = false;
        // The generator is used for its text only; this constructor writes the page file, the
        // thumbnails and the pictures itself.
        in.writeFiles = false;
        const QString text = PageGenerator::generateSourceCode(doc, QStringLiteral("Bench"), false, false, in);
        PageTextFile::writeNew(staging + QStringLiteral("/Bench.html"), text);
        noisyPicture(200, 150, 99).save(staging + QStringLiteral("/Bench.png"), "PNG");
        noisyPicture(400, 300, 98).save(staging + QStringLiteral("/Bench@2x.png"), "PNG");
        archive = temp.path() + QStringLiteral("/Bench.varudid");
        PagePackage::zipDocument(pageFolder, archive);
    }
    ~OpenFixture() { EditionSettings::shared() = saved; }
};

// Built at the first call and kept until the program ends, so the changed settings stay in force
// for the later benchmarks too.
OpenFixture &openFixture()
{
    static OpenFixture fixture;
    return fixture;
}

void BM_OpenPageDocument200Objects20Images(benchmark::State &state)
{
    OpenFixture &f = openFixture();
    int graphics = 0;
    for (auto _ : state) {
        // A new document for each round. Its construction and its destruction at the end of the
        // round both count in the time.
        SKTDocument doc;
        if (!PageFileRead(doc).readFromURL(f.archive)) {
            // The loop must be left after an error is reported, hence the break.
            state.SkipWithError("the page document did not open");
            break;
        }
        graphics = int(doc.graphics().size());
        state.PauseTiming();
        // Clears the unpacked page with the clock stopped, so the next open starts without the
        // files of this one.
        PagePackage::removePath(PagePackage::receivedPagesFolder());
        state.ResumeTiming();
    }
    // Objects written and graphics read stand side by side, so a loss on the way shows in the
    // results.
    state.counters["objects_written"] = f.objects;
    state.counters["graphics_read"] = graphics;
}

// The same page read again into the same document (a reload).
void BM_RereadPageDocument200Objects20Images(benchmark::State &state)
{
    OpenFixture &f = openFixture();
    SKTDocument doc;
    // The first open happens outside the loop, so only the reloads are timed.
    if (!PageFileRead(doc).readFromURL(f.archive)) {
        state.SkipWithError("the page document did not open");
        return;
    }
    for (auto _ : state) {
        if (!PageFileRead(doc).refreshDocument()) {
            state.SkipWithError("the page document did not reopen");
            break;
        }
        state.PauseTiming();
        PagePackage::removePath(PagePackage::receivedPagesFolder());
        state.ResumeTiming();
    }
    // Taken after the last reload. The count shows whether a reload replaces the graphics, since
    // adding them again would make it grow with the rounds.
    state.counters["graphics_read"] = int(doc.graphics().size());
}

// The three stages of an open, apart: where the time goes.
void BM_OpenStages(benchmark::State &state)
{
    OpenFixture &f = openFixture();
    const QString folder = f.temp.path() + QStringLiteral("/stages");
    // Sums in milliseconds over the rounds of this call, divided by the round count at the end.
    double unpackMs = 0, readMs = 0, convertMs = 0, insertMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        // The old folder must go, as the rename below fails when its target exists. This runs
        // before the stage clock starts, so it counts in the benchmark's total but in no stage.
        PagePackage::removePath(folder);
        QElapsedTimer t;
        t.start();
        // The work folder layout: page file beside its page folder.
        PagePackage::unzipDocumentCount(f.archive, folder + QStringLiteral("/Bench"));
        // The package unpacks with the page file inside the folder, so it is moved up one level.
        // The move belongs to the unpack stage.
        QFile::rename(folder + QStringLiteral("/Bench/Bench.html"), folder + QStringLiteral("/Bench.html"));
        unpackMs += t.nsecsElapsed() / 1e6;
        const QString pagePath = folder + QStringLiteral("/Bench.html");
        const QString text = PageTextFile::readText(pagePath);
        SKTDocument doc;
        doc.setPageFileExtension(QStringLiteral("html"));
        // Restarting here leaves reading the text file and creating the document out of every
        // stage.
        t.restart();
        const auto holders = StoredPageReader(doc).presentObjects(text, QStringLiteral("Bench"), QString(), QStringLiteral("Bench"), pagePath);
        readMs += t.nsecsElapsed() / 1e6;
        t.restart();
        // A read without a result becomes an empty list, so the later stages still run, with
        // nothing to convert.
        const SKTGraphicList graphics = SKTGraphic::graphicsWithProperties(holders.value_or(HolderViewList()),
                                                                           QStringLiteral("Bench.html"));
        convertMs += t.nsecsElapsed() / 1e6;
        t.restart();
        // With undo registration off, the stage measures the insertion alone. The enable call
        // below must balance this one.
        doc.undoManager()->disableUndoRegistration();
        QList<int> idx;
        // Indexes 0 to n - 1 keep the graphics in the order in which they were read.
        for (int i = 0; i < graphics.size(); ++i) idx.append(i);
        doc.insertGraphics(graphics, idx);
        doc.undoManager()->enableUndoRegistration();
        insertMs += t.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(graphics.size());
        ++rounds;
    }
    // Guards the divisions against a call that ran no round.
    if (rounds > 0) {
        state.counters["unpack_ms"] = unpackMs / rounds;
        state.counters["read_ms"] = readMs / rounds;
        state.counters["convert_ms"] = convertMs / rounds;
        state.counters["insert_ms"] = insertMs / rounds;
    }
}

} // namespace

BENCHMARK(BM_OpenStages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenPageDocument200Objects20Images)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RereadPageDocument200Objects20Images)->Unit(benchmark::kMillisecond)->MinTime(2.0);
