// Resident memory of a user's photo grid: "HTML Zib Pro" started as `zib`
// starts it, a new site from the template chooser, Add New > "Photo Gallery"
// drawn to 1000 x 800 by its handle and given five columns and four rows in
// its dialog, the grid's context menu Gallery > "Add Images..." answered with 20 distinct
// camera-like photos of 4000 x 3000 (about 5 MB each, made once beside the
// benchmarks and kept), the canvas painted, then the page window closed.
// VmRSS is read from /proc just before the page opens, with the grid
// filled and painted, and once the closed window has gone; then the peak
// of the whole road (VmHWM). One process gives one set of figures: run it
// once per round.
#include "../bench/BenchRoad.h"
#include "../bench/BenchSupport.h"
#include "../tests/e2e/Road.h"

#include "app/ImportPageWindowController.h"
#include "app/SKTAppDelegate.h"
#include "app/TemplateChooser.h"
#include "app/WelcomeWindowController.h"
#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "site/SiteSession.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/SKTWindowController.h"
#include "window/page/GalleryGridEditorWindowController.h"
#include "window/listing/ZibNSButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using e2e::Road;

namespace photogridmemory {

constexpr int kPhotos = 20;

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), in MiB.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double residentMiB()
{
    return statusMiB("VmRSS:");
}

// Clicks the visible, enabled item `title` of the open `menu`, as a mouse
// does; null when it is not there.
QAction *clickMenuItem(QMenu *menu, const QString &title)
{
    for (QAction *a : menu->actions())
        if (a->text() == title && a->isVisible() && a->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return a;
        }
    return nullptr;
}

// Right-clicks `at` on the canvas and clicks `item` in the context menu's
// submenu `submenu`, as a mouse does; false when either is not offered.
bool chooseContextItem(SKTWindowController *w, QPoint at, const QString &submenu, const QString &item)
{
    QWidget *view = w->graphicView();
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &event);
    QMenu *menu = w->canvasMenu()->menu();
    if (!Road::waitFor([menu] { return menu->isVisible(); }, 5000))
        return false;
    QAction *opener = clickMenuItem(menu, submenu);
    QMenu *sub = opener ? opener->menu() : nullptr;
    if (!sub || !Road::waitFor([sub] { return sub->isVisible(); }, 5000) || !clickMenuItem(sub, item)) {
        menu->close();
        return false;
    }
    Road::settle();
    return true;
}

std::shared_ptr<SKTGalleryGrid> lastGrid(const SKTDocument &doc)
{
    std::shared_ptr<SKTGalleryGrid> grid;
    for (const SKTGraphicPtr &g : doc.graphics())
        if (auto found = std::dynamic_pointer_cast<SKTGalleryGrid>(g))
            grid = found;
    return grid;
}

struct Figures
{
    double before = 0, open = 0, closed = 0;
    // The largest resident size of the process over the whole road.
    double peak = 0;
    QSizeF grid;
};

// The road; false with `why` where it could not go on.
bool road(const QString &root, const QStringList &photos, Figures &f, QString *why)
{
    auto fail = [why](const char *what) {
        *why = QString::fromLatin1(what);
        return false;
    };
    std::unique_ptr<SKTAppDelegate> delegate = benchroad::startEdition(QStringLiteral("HTML Zib Pro"));
    WelcomeWindowController *welcome = delegate->welcomeWindow();
    if (!welcome)
        return fail("no welcome window");
    Road::click(welcome->addNewWebsiteButton());
    if (!Road::waitFor([&] { return delegate->templateWindow() && delegate->templateWindow()->isVisible()
                                    && !delegate->isPreparingTemplates(); }))
        return fail("no template chooser");
    TemplateIconButton *starter = nullptr;
    for (TemplateIconButton *i : delegate->siteIconArray())
        if (i->fileName() == QLatin1String("Starter.varudid"))
            starter = i;
    if (!starter)
        return fail("no Starter template");
    const QString category = QStringLiteral("category:") + starter->categoryFolder();
    Road::click(delegate->templateWindow()->findChild<QPushButton *>(category));
    Road::click(starter);
    Road::settle();
    f.before = residentMiB();

    FilePanel::queueAnswer(root + QStringLiteral("/Photo Site"));
    Road::click(delegate->templateWindow()->selectButton());
    QPointer<SKTWindowController> w;
    if (!Road::waitFor([&] {
            return !delegate->documentWindows().isEmpty() && (w = delegate->documentWindows().last());
        }))
        return fail("no page window");
    if (!benchroad::chooseItem(w, "Photo Gallery"))
        return fail("no \"Photo Gallery\" in the menus");
    std::shared_ptr<SKTGalleryGrid> grid = lastGrid(*w->document());
    if (!grid)
        return fail("no photo grid placed");
    // The grid drawn larger by its lower-right handle, to 1000 x 800 points.
    SKTGraphicView *view = w->graphicView();
    auto widgetPoint = [view](QPointF p) { return view->widgetRectFromCanvas(QRectF(p, QSizeF(1, 1))).topLeft(); };
    Road::click(view, view->widgetRectFromCanvas(grid->bounds()).center());
    Road::drag(view, widgetPoint(grid->bounds().bottomRight()),
               widgetPoint(grid->bounds().topLeft() + QPointF(1001, 801)));
    Road::settle();
    // Five columns and four rows, typed into the grid's own dialog.
    QPoint at = view->widgetRectFromCanvas(grid->bounds()).center();
    if (!chooseContextItem(w, at, QStringLiteral("Gallery"), QStringLiteral("Configure Gallery...")))
        return fail("no Gallery > \"Configure Gallery...\" on the grid");
    auto *configure =
        Road::control<GalleryGridEditorWindowController>(QStringLiteral("GalleryGridEditorWindowController"));
    if (!configure || !configure->isVisible())
        return fail("no gallery dialog");
    Road::type(configure->numOfColumnsTextField(), QStringLiteral("5"));
    Road::type(configure->numOfRowsTextField(), QStringLiteral("4"));
    Road::click(configure->saveButton());
    Road::settle();
    if (grid->numOfGalleryColumns() != 5 || grid->numOfGalleryRows() != 4)
        return fail("the grid did not take five columns and four rows");
    // The photos from the first cell on.
    FilePanel::queueAnswer(photos);
    at = view->widgetRectFromCanvas(grid->bounds()).topLeft() + QPoint(20, 20);
    if (!chooseContextItem(w, at, QStringLiteral("Gallery"), QStringLiteral("Add Images...")))
        return fail("no Gallery > \"Add Images...\" on the grid");
    if (!Road::waitFor([&] { return grid->imageArray().size() >= kPhotos; }, 20000))
        return fail("the photos were not placed");
    f.grid = grid->bounds().size();
    grid.reset();
    view->repaint();
    Road::settle();
    f.open = residentMiB();

    // A question on closing takes its first answer (the benchmarks' alerts do).
    w->close();
    if (!Road::waitFor([&] { return w.isNull(); }))
        return fail("the page window did not close");
    Road::settle();
    f.closed = residentMiB();
    f.peak = statusMiB("VmHWM:");
    delegate.reset();
    Road::settle();
    return true;
}

void BM_PhotoGridResidentMemory(benchmark::State &state)
{
    const QStringList photos = benchsupport::cameraPhotos(kPhotos, QSize(4000, 3000));
    for (auto _ : state) {
        QTemporaryDir root;
        Figures f;
        QString why;
        if (!road(root.path(), photos, f, &why)) {
            state.SkipWithError(qPrintable(QStringLiteral("the road stopped: ") + why));
            return;
        }
        state.counters["before_MiB"] = f.before;
        state.counters["open_MiB"] = f.open;
        state.counters["peak_MiB"] = f.peak;
        state.counters["closed_MiB"] = f.closed;
        state.counters["closed_ratio"] = f.closed / std::max(f.before, 1.0);
        state.counters["grid_width"] = f.grid.width();
        state.counters["grid_height"] = f.grid.height();
    }
}

} // namespace photogridmemory

BENCHMARK(photogridmemory::BM_PhotoGridResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
