// Saving a page document of 200 objects (180 text boxes, 10 JPEG and 10 PNG
// photograph-like pictures of 400 x 300 pixels): a save that finds nothing changed
// (generate and compare), and a writing save (generate, compare, page file,
// thumbnails, picture files, pack).
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PagePictureFiles.h"
#include "pagefile/PageThumbnails.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A photograph-like picture: smooth colour gradients with grain.
QImage photoPicture(int w, int h, quint32 startValue)
{
    // This format has 32 bits per pixel, which is what allows a row to be written as QRgb values.
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(startValue);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // bounded(17) gives 0 to 16, so the grain runs from -8 to 8 and is the same for all
            // three channels of a pixel.
            const int grain = int(rng.bounded(17)) - 8;
            // Red grows across, green grows down, and blue is one level per picture: start value
            // 10 gives 370 % 255 = 115. At x = 200 of 400 red is 127 plus grain, so 119 to 135.
            // The bounds are needed because qRgb keeps just the low eight bits, and -3 would turn
            // into 253.
            line[x] = qRgb(qBound(0, x * 255 / w + grain, 255), qBound(0, y * 255 / h + grain, 255),
                           qBound(0, int(startValue * 37 % 255) + grain, 255));
        }
    }
    return image;
}

struct SavedPage
{
    // Declared before the document and so destroyed after it: the work folder outlasts the
    // document that uses it.
    QTemporaryDir dir;
    SKTDocument doc;
    QString package;

    // Sets paths and settings, fills the document and saves it once. Each benchmark makes its own
    // page before its loop, so none of this is timed.
    SavedPage()
    {
        EditionSettings &s = EditionSettings::shared();
        s.pageDocumentExtension = QStringLiteral("varudid");
        s.tempWorkFolderPath = dir.path() + QStringLiteral("/work");
        s.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        s.tempSavePath = s.tempWorkFolderPath + QStringLiteral("/0000Received_Pages/tempSave000000");
        s.thumbnailWidth = 300;
        const QString work = dir.path() + QStringLiteral("/pw");
        QDir().mkpath(work);
        doc.setTempSavePathLocal(work);
        doc.setPageName(QStringLiteral("Home"));
        doc.setPageFileExtension(QStringLiteral("html"));
        doc.setPagePath(work + QStringLiteral("/Home.html"));
        for (int i = 0; i < 180; ++i) {
            auto text = std::make_shared<SKTText>();
            text->setTextType(QStringLiteral("Text"));
            text->setTextString(QStringLiteral("Paragraph %1 with a few words of text").arg(i));
            text->setBounds(QRectF(20 + (i % 3) * 320, 20 + (i / 3) * 70, 300, 60));
            doc.insertGraphic(text, 0);
        }
        for (int i = 0; i < 20; ++i) {
            auto image = std::make_shared<SKTImage>();
            const QImage pixels = photoPicture(400, 300, quint32(i + 1));
            image->setInputImage(pixels);
            image->set_contents(pixels);
            // Two columns 220 apart, right of the text: i = 19 lands at x 1220, y 1550.
            image->setBounds(QRectF(1000 + (i % 2) * 220, 20 + (i / 2) * 170, 200, 150));
            image->setImageName(QStringLiteral("image%1").arg(i + 1));
            // Even numbers become JPG and odd ones PNG, ten of each.
            image->setImageType(i % 2 ? QStringLiteral("PNG") : QStringLiteral("JPG"));
            image->setSlideShowNumber(-99);
            doc.insertGraphic(image, 0);
        }
        package = dir.path() + QStringLiteral("/Home.varudid");
        // This first save writes the package, so the benchmarks start from a page already on disk.
        // Without it, the first round of the unchanged save would have everything to write.
        if (!PageFileSave(doc).saveThisPage(package, false))
            std::abort();
    }
};

void BM_SaveUnchangedPage(benchmark::State &state)
{
    SavedPage page;
    for (auto _ : state) {
        if (!PageFileSave(page.doc).saveThisPage(page.package, false))
            std::abort();
    }
}

void BM_SaveChangedPage(benchmark::State &state)
{
    SavedPage page;
    for (auto _ : state) {
        // Marks the document as changed before each save, so that every round takes the writing
        // path and not just the first.
        page.doc.setDocumentChangedCounter(1);
        if (!PageFileSave(page.doc).saveThisPage(page.package, false))
            std::abort();
    }
}

// The steps of a writing save on their own.
void BM_SaveStepThumbnails(benchmark::State &state)
{
    SavedPage page;
    for (auto _ : state)
        if (!PageThumbnails(page.doc).saveScreenshot())
            std::abort();
}

void BM_SaveStepPictureFiles(benchmark::State &state)
{
    SavedPage page;
    for (auto _ : state)
        if (!PagePictureFiles(page.doc).saveAllImageFiles())
            std::abort();
}

void BM_SaveStepPack(benchmark::State &state)
{
    // Packs the page folder under the work folder over the package of the first save, which stays
    // in place between rounds.
    SavedPage page;
    for (auto _ : state)
        if (!PagePackage::zipDocument(page.doc.tempSavePathLocal() + QStringLiteral("/Home"), page.package))
            std::abort();
}

void BM_SaveStepGenerate(benchmark::State &state)
{
    SavedPage page;
    // Generates the page and compares it with the stored one, the part that changed and unchanged
    // saves share. The result goes to DoNotOptimize so that the call is kept.
    for (auto _ : state)
        benchmark::DoNotOptimize(PageFileSave(page.doc).compareSource(false));
}

} // namespace

BENCHMARK(BM_SaveStepThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStepPictureFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStepPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStepGenerate)->Unit(benchmark::kMillisecond);
// The two whole saves run for at least two seconds each for steadier averages; the single steps
// above use the library's default time.
BENCHMARK(BM_SaveUnchangedPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveChangedPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
