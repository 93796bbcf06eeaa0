// Figures of the canvas: the first paint of a 1,000-graphic page just
// opened from its file, a full repaint of a 1,000-graphic page at 100 %,
// and one mouse-move step of a 50-graphic selection (translate plus the
// repaint of the area it touched). Each row shows a 60 Hz frame beside it
// (frame_ms), and the sized rows at 100 and 1,000 graphics give the growth.
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTSelection.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"
#include "platform/UndoManager.h"
#include "../tests/common/MadePhoto.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QPainter>
#include <QPaintEvent>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <random>

namespace {

constexpr unsigned kPageSeed = 1234;
// One frame at 60 Hz, the floor a step must stay under.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr QSizeF kCanvasSize(1200, 1600);

// A page of mixed kinds spread over a 1,200 by 1,600 canvas.
void fillPage(SKTDocument &doc, int count)
{
    std::mt19937 random(kPageSeed);
    std::uniform_real_distribution<double> x(0, 1100), y(0, 1500), w(20, 160);
    const char *kinds[] = {"SKTText", "SKTRectangle", "SKTCircle", "SKTLine", "SKTImage", "SKTTable"};
    SKTGraphicList graphics;
    QList<int> indexes;
    for (int i = 0; i < count; ++i) {
        SKTGraphicPtr g = SKTGraphic::graphicWithProperties(QString::fromLatin1(kinds[i % 6]), {});
        g->setBounds(QRectF(x(random), y(random), w(random), w(random) / 2));
        g->setFillColor(QColor(i % 255, 120, 200));
        g->setDrawingFill(true);
        g->setSelectable(true);
        if (auto *t = dynamic_cast<SKTText *>(g.get()))
            t->setTextString(QStringLiteral("Text box %1 with a few words").arg(i));
        graphics.append(g);
        indexes.append(i);
    }
    doc.insertGraphics(graphics, indexes);
    doc.undoManager()->closeEventGroup();
    doc.undoManager()->removeAllActions();
}

// A page as a user's page holds it: text boxes, lines and photos, spread
// as fillPage spreads its graphics. Photos are named as placing names them
// ("image" and a number): the page file finds its image rules by that name.
void fillStoredPage(SKTDocument &doc, int count)
{
    std::mt19937 random(kPageSeed);
    std::uniform_real_distribution<double> x(0, 1100), y(0, 1500), w(20, 160);
    SKTGraphicList graphics;
    QList<int> indexes;
    int photos = 0;
    for (int i = 0; i < count; ++i) {
        const QRectF bounds(x(random), y(random), w(random), w(random) / 2);
        SKTGraphicPtr g;
        if (i % 3 == 0) {
            auto image = std::make_shared<SKTImage>();
            const QImage photo = madePhoto(QSize(160, 120), photos, true);
            image->setInputImage(photo);
            image->set_contents(photo);
            image->setImageName(QStringLiteral("image%1").arg(photos++));
            image->setImageType(QStringLiteral("JPG"));
            image->setTextType(QString());
            image->setSlideShowNumber(-99);
            g = image;
        } else if (i % 3 == 1) {
            g = SKTGraphic::graphicWithProperties(QStringLiteral("SKTLine"), {});
        } else {
            auto text = std::make_shared<SKTText>();
            text->setTextType(QStringLiteral("Text"));
            text->setTextString(QStringLiteral("Text box %1 with a few words").arg(i));
            g = text;
        }
        g->setBounds(bounds);
        g->setFillColor(QColor(i % 255, 120, 200));
        g->setDrawingFill(true);
        g->setSelectable(true);
        graphics.append(g);
        indexes.append(i);
    }
    doc.insertGraphics(graphics, indexes);
    doc.undoManager()->closeEventGroup();
    doc.undoManager()->removeAllActions();
}

struct Canvas
{
    SKTDocument document;
    SKTSelection selection;
    SKTGrid grid;
    SKTCanvasEditor editor;
    SKTGraphicView *view;
    bool opened = false;
    // A page of `count` graphics, or with `file`, the page document read
    // from that file.
    explicit Canvas(int count, const QString &file = {})
    {
        EditionSettings::shared().currentZoomFactor = 1.0f;
        // The pictures of what the render shows (the whole canvas) are read
        // ahead while the page is read, as a window's open reads those it shows.
        document.setFirstShownArea(QRectF(QPointF(0, 0), kCanvasSize));
        if (!file.isEmpty())
            opened = PageFileRead(document).readFromURL(file);
        editor.setSelection(&selection);
        editor.setDocument(&document);
        editor.setGrid(&grid);
        if (file.isEmpty())
            fillPage(document, count);
        view = new SKTGraphicView(&editor);
        view->setCanvasSize(kCanvasSize);
        view->setPageColor(Qt::white);
    }
    ~Canvas()
    {
        delete view;
        editor.setDocument(nullptr);
    }
};

void fullRepaint(benchmark::State &state, int count)
{
    Canvas canvas(count);
    QImage target(canvas.view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.view->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["frame_ms"] = kFrameMs;
}

void BM_FullRepaint1000(benchmark::State &state)
{
    fullRepaint(state, 1000);
}
BENCHMARK(BM_FullRepaint1000)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State &state)
{
    fullRepaint(state, int(state.range(0)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FullRepaint)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

constexpr int kStoredGraphics = 1000;

// Saves a page of kStoredGraphics graphics as `file` ("page1.varudid") with
// our own save, in the edition settings of a classic page, and reads it back;
// an empty answer when it holds every graphic, else what went wrong.
QString writeStoredPage(const QString &file, const QString &workRoot)
{
    EditionSettings &e = EditionSettings::shared();
    e.pageDocumentExtension = QStringLiteral("varudid");
    e.tempWorkFolderPath = workRoot + QStringLiteral("/work");
    e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
    QDir().mkpath(PagePackage::receivedPagesFolder());
    const QString pageWork = workRoot + QStringLiteral("/pagework");
    QDir().mkpath(pageWork);
    {
        SKTDocument doc;
        doc.setPageName(QStringLiteral("page1"));
        doc.setTempSavePathLocal(pageWork);
        fillStoredPage(doc, kStoredGraphics);
        if (!PageFileSave(doc).saveThisPage(file, false))
            return QStringLiteral("the page was not saved");
    }
    // A page that reads back fewer graphics would time a smaller page.
    const Canvas check(0, file);
    const qsizetype read = check.document.graphics().size();
    if (!check.opened)
        return QStringLiteral("the page did not open");
    if (read != kStoredGraphics)
        return QStringLiteral("%1 of %2 graphics read back").arg(read).arg(kStoredGraphics);
    return {};
}

// The first paint of a 1,000-graphic page just opened: its page document
// read from the file our own save wrote, the canvas made and painted once.
void BM_FirstPaintAfterOpening1000(benchmark::State &state)
{
    QTemporaryDir dir;
    EditionSettings &e = EditionSettings::shared();
    const EditionSettings saved = e;
    const QString file = dir.path() + QStringLiteral("/page1.varudid");
    const QString failure = writeStoredPage(file, dir.path());
    if (!failure.isEmpty()) {
        e = saved;
        state.SkipWithError(failure.toUtf8().constData());
        return;
    }
    std::optional<Canvas> canvas;
    for (auto _ : state) {
        canvas.emplace(0, file);
        QImage target(canvas->view->size(), QImage::Format_ARGB32_Premultiplied);
        canvas->view->render(&target);
        benchmark::DoNotOptimize(target.bits());
        state.PauseTiming();
        canvas.reset();
        state.ResumeTiming();
    }
    state.counters["graphics"] = double(kStoredGraphics);
    e = saved;
}
BENCHMARK(BM_FirstPaintAfterOpening1000)->Unit(benchmark::kMillisecond);

// One step of a drag of every twentieth graphic of a `count`-graphic page.
void dragStep(benchmark::State &state, int count)
{
    Canvas canvas(count);
    QList<int> selected;
    for (int i = 0; i < count / 20; ++i)
        selected.append(i * 20);
    canvas.editor.changeSelectionIndexes(selected);
    QImage target(canvas.view->size(), QImage::Format_ARGB32_Premultiplied);
    // What the view repaints after a step: the old and new places of the selection.
    QRegion dirty;
    QObject::connect(&canvas.editor, &SKTCanvasEditor::needsDisplayInRect, [&](const QRectF &r) {
        dirty += canvas.view->widgetRectFromCanvas(r);
    });
    canvas.document.undoManager()->beginUndoGrouping();
    double dx = 1;
    for (auto _ : state) {
        dirty = QRegion();
        SKTGraphic::translateGraphics(canvas.editor.graphicsToMove(), dx, 0);
        dx = -dx;
        canvas.view->render(&target, dirty.boundingRect().topLeft(), dirty);
        benchmark::DoNotOptimize(target.bits());
    }
    canvas.document.undoManager()->endUndoGrouping();
    state.counters["frame_ms"] = kFrameMs;
}

void BM_DragStep50Selected(benchmark::State &state)
{
    dragStep(state, 1000);
}
BENCHMARK(BM_DragStep50Selected)->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State &state)
{
    dragStep(state, int(state.range(0)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DragStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // `--make-page FILE WORK`: writes the 1,000-graphic page for a
    // whole-process open (`zib FILE --exit-when-painted`).
    if (argc == 4 && qstrcmp(argv[1], "--make-page") == 0) {
        const QString failure = writeStoredPage(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        if (!failure.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(failure));
        return failure.isEmpty() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
