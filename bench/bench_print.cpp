// Printing and PDF books: a 30-label sheet of catalogue row 15 from a
// 1575 x 600 design (target under 150 ms, the design embedded once), and a
// 50-page book made fast from thumbnails (target under 1 s) and in full
// from page documents of 30 objects with two photos each (under 8 s): each
// page opened from its package and drawn, then the book reduced and
// written compressed.
#include "BenchSupport.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/FreeObjectDefaults.h"
#include "model/PageTextFile.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PagePackage.h"
#include "platform/Bundle.h"
#include "platform/Printer.h"
#include "print/BookPdf.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "edition/PrintStockCatalogue.h"
#include "print/SheetLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Points at the directory that lives on main's stack. The sheet paths, the fixture and the book
// paths are built from it, so it has to be set before a benchmark body runs.
QTemporaryDir *g_home = nullptr;

// A photo-like picture: gradients with grain, so files have real sizes.
QImage photo(int w, int h, quint32 variant)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Seeding with the variant makes the picture repeatable: the same size and variant give the
    // same pixels, and so comparable file sizes from run to run.
    QRandomGenerator rng(variant);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The grain is 0 to 31 and goes into red and blue; green is shifted by the variant
            // instead. The mask wraps a sum past 255: at w = 1575 the last column has 1574 * 255 /
            // 1575 = 254, and with grain 31 the 285 becomes 29. Blue stays within 96 to 127.
            const int grain = int(rng.bounded(32));
            line[x] = qRgb((x * 255 / w + grain) & 0xFF, (y * 255 / h + int(variant) * 9) & 0xFF, (96 + grain) & 0xFF);
        }
    }
    return img;
}

// ------------------------------------------------------------ sheet

SheetLayout::Plan row15Plan(int labels)
{
    DataCentre::loadPrintLabels();
    // The index counts from zero, so 14 is row 15.
    const std::shared_ptr<LabelHelper> row = PrintStockCatalogue::shared().at(14);
    SheetLayout::Request r;
    r.geometry = PrintGeometry::forRow(*row, PrintGeometry{});
    r.paperPoints = Printer::paperPoints(row->paperSize);
    r.imageCount = labels;
    return SheetLayout::plan(r);
}

// Times the PDF writing alone, since the design and the plan are made before the loop. The
// one-label sheet written afterwards is the yardstick for embedding: with the design stored once
// the ratio stays near 1, while a copy per label would push it towards 30.
void BM_SheetRow15ThirtyLabels(benchmark::State &state)
{
    const QImage design = photo(1575, 600, 15);
    const SheetLayout::Plan plan = row15Plan(30);
    // A plan with another number of labels would give a time that cannot be held against the
    // target, so the benchmark stops here instead.
    if (!plan.ok() || plan.placements.size() != 30) {
        state.SkipWithError("row 15 does not place 30 labels");
        return;
    }
    // QImage shares its pixels between copies, so the thirty entries refer to one design and keep
    // the same cache key.
    const QList<QImage> images(30, design);
    const QString path = g_home->path() + QStringLiteral("/sheet30.pdf");
    for (auto _ : state) {
        if (!SheetLayout::writePdf(path, plan, images, QStringLiteral("sheet"))) {
            state.SkipWithError("the sheet was not written");
            break;
        }
    }
    const QString one = g_home->path() + QStringLiteral("/sheet1.pdf");
    SheetLayout::writePdf(one, row15Plan(1), {design}, QStringLiteral("one"));
    state.counters["sheet_bytes"] = double(QFileInfo(path).size());
    state.counters["one_label_bytes"] = double(QFileInfo(one).size());
    // QFileInfo gives size 0 for a file that does not exist; the floor of 1 keeps the division
    // defined in that case.
    state.counters["ratio_to_one_label"] = double(QFileInfo(path).size()) / double(qMax<qint64>(1, QFileInfo(one).size()));
}

// ------------------------------------------------------------ books

struct BookFixture
{
    QStringList archives;   // 50 page documents
    QStringList thumbnails; // their thumbnails
    EditionSettings saved = EditionSettings::shared();

    // Prepares the input of both book benchmarks. For each page it fills a document, writes the
    // photo files into the page folder, puts the generated HTML and the thumbnail beside that
    // folder, and packs the result into an archive. The two lists grow together, so the same index
    // means the same page in both.
    BookFixture()
    {
        const QString root = g_home->path() + QStringLiteral("/book");
        EditionSettings &e = EditionSettings::shared();
        // These settings are shared by the whole process. The extension has to agree with the one
        // spelled out for the archives below.
        e.pageDocumentExtension = QStringLiteral("varudid");
        e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        e.responsiveMode = false;
        e.separateCSSFile = false;
        // Two photos, encoded once and copied into every page.
        QByteArray photoFiles[2];
        for (int p = 0; p < 2; ++p) {
            const QString file = root + QStringLiteral("/photo%1.PNG").arg(p);
            // The folder must exist before the save, because QImage::save does not create it.
            QDir().mkpath(root);
            photo(1600, 1200, quint32(p + 1)).save(file, "PNG");
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            // Keeping the encoded bytes spares a PNG encoding per page: the pages' photo files are
            // plain writes of these two arrays.
            photoFiles[p] = f.readAll();
        }
        const QImage thumb = photo(600, 776, 7);
        for (int page = 0; page < 50; ++page) {
            const QString name = QStringLiteral("page%1").arg(page + 1);
            const QString staging = root + QStringLiteral("/staging-") + name;
            const QString pageFolder = staging + u'/' + name;
            QDir().mkpath(pageFolder);
            SKTDocument doc;
            doc.setTempSavePathLocal(root + QStringLiteral("/gen-") + name);
            doc.setPageName(name);
            doc.setPageOfficialName(name);
            // 28 texts and the two photos below make the 30 objects of a page.
            for (int i = 0; i < 28; ++i) {
                auto t = std::make_shared<SKTText>();
                giveFreeObjectDefaults(*t, name);
                t->setTextType(QStringLiteral("Text"));
                t->setTextString(QStringLiteral("Page %1, paragraph %2: the manual's words.").arg(page + 1).arg(i));
                // Two columns, filled row by row: i % 2 picks x = 20 or 440, and the integer i / 2
                // picks the row. The last text, i = 27, lands at x = 440, y = 340 + 13 * 50 = 990.
                // The first row starts at 340, clear of the photos, which end at 320.
                t->setBounds(QRectF(20 + (i % 2) * 420, 340 + (i / 2) * 50, 400, 44));
                t->setFontFamily(QStringLiteral("DejaVu Sans"));
                t->setFontSize(13);
                t->setTextHexColorString(QStringLiteral("222222"));
                t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
                t->setLinkType(QStringLiteral("text"));
                doc.insertGraphic(t, 0);
            }
            for (int p = 0; p < 2; ++p) {
                const QString imageName = QStringLiteral("photo%1").arg(p + 1);
                const QImage px = QImage::fromData(photoFiles[p], "PNG");
                auto image = std::make_shared<SKTImage>();
                giveFreeObjectDefaults(*image, name);
                image->setInputImage(px);
                image->set_contents(px);
                image->setBounds(QRectF(20 + p * 420, 20, 400, 300));
                image->setImageName(imageName);
                image->setImageType(QStringLiteral("PNG"));
                doc.insertGraphic(image, 0);
                // The file name is built from the same name and type that the image object was
                // given, so the object and its file agree.
                QFile out(pageFolder + u'/' + imageName + QStringLiteral(".PNG"));
                out.open(QIODevice::WriteOnly);
                out.write(photoFiles[p]);
            }
            GeneratorInputs in;
            in.internetConnection = true;
            in.backgroundQualityPercentage = 0.0;
            in.pageColorHexString = QStringLiteral("FFFFFF");
            in.cleanUpPageFolder = false;
            in.writeFiles = false;
            const QString text = PageGenerator::generateSourceCode(doc, name, false, false, in);
            PageTextFile::writeNew(staging + u'/' + name + QStringLiteral(".html"), text);
            thumb.save(staging + u'/' + name + QStringLiteral(".png"), "PNG");
            const QString archive = root + u'/' + name + QStringLiteral(".varudid");
            PagePackage::zipDocument(pageFolder, archive);
            archives << archive;
            // A second copy outside the staging folder, which the fast book reads directly without
            // opening an archive.
            const QString thumbnail = root + u'/' + name + QStringLiteral("-thumb.png");
            thumb.save(thumbnail, "PNG");
            thumbnails << thumbnail;
        }
    }
};

// The fixture is built on the first call and then shared by both book benchmarks. They call this
// ahead of their timing loops, so making the fifty pages does not count in their figures.
BookFixture &bookFixture()
{
    static BookFixture fixture;
    return fixture;
}

// Reading and decoding the thumbnails belongs to the timed work. The page size passed with a
// picture is its size in pixels, here 600 x 776.
void BM_BookFiftyPagesFastFromThumbnails(benchmark::State &state)
{
    BookFixture &f = bookFixture();
    const QString out = g_home->path() + QStringLiteral("/fast.pdf");
    for (auto _ : state) {
        BookPdf book(g_home->path() + QStringLiteral("/fast-raw.pdf"), QStringLiteral("fast"));
        for (const QString &thumbnail : f.thumbnails) {
            const QImage picture = QImageReader(thumbnail).read();
            book.addPicture(picture, QSizeF(picture.size()));
        }
        QString error;
        if (!book.finish(out, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
    }
    state.counters["pages"] = 50;
    state.counters["book_bytes"] = double(QFileInfo(out).size());
}

void BM_BookFiftyPagesFull(benchmark::State &state)
{
    BookFixture &f = bookFixture();
    const QString out = g_home->path() + QStringLiteral("/full.pdf");
    int pages = 0;
    for (auto _ : state) {
        BookPdf book(g_home->path() + QStringLiteral("/full-raw.pdf"), QStringLiteral("full"));
        for (const QString &archive : f.archives) {
            // A new document per archive, so nothing of one page carries over into the next.
            SKTDocument doc;
            if (!PageFileRead(doc).readFromURL(archive)) {
                state.SkipWithError("a page did not open");
                return;
            }
            book.addDocument(doc);
        }
        // Taken from the book itself and not assumed to be 50, so the counter shows a page that
        // was not added.
        pages = book.pages();
        QString error;
        if (!book.finish(out, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
        state.PauseTiming();
        // Clears the received pages folder with the clock stopped, so that a round neither pays
        // for the removal nor meets the files of the round before.
        PagePackage::removePath(PagePackage::receivedPagesFolder());
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["book_bytes"] = double(QFileInfo(out).size());
}

} // namespace

BENCHMARK(BM_SheetRow15ThirtyLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookFiftyPagesFastFromThumbnails)->Unit(benchmark::kMillisecond);
// Two fixed rounds, because one may take seconds; the other two benchmarks leave the number of
// rounds to the library.
BENCHMARK(BM_BookFiftyPagesFull)->Unit(benchmark::kMillisecond)->Iterations(2);

// The order matters. The temporary home is put in place before the application object exists, and
// g_home is set before the benchmarks start. As home is declared first it is destroyed last, so
// the pointer stays valid through the whole run.
int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zibbench-XXXXXX"));
    benchsupport::useTemporaryHome(home);
    g_home = &home;
    QApplication app(argc, argv);
    benchsupport::useEdition(QStringLiteral("Pelorin PDF Author"), home);
    return benchsupport::runBenchmarks(argc, argv);
}
