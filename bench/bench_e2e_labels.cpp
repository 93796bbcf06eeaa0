// The label sheet road of "Pelorin Label Maker", timed from start to the
// exported A4 sheet: welcome window, template chooser, new site, the
// address typed, a picture dropped, the print settings, the sheet printed
// to a private CUPS queue (started before the clock) and exported, and the
// label template window moving the page to A4. Reports the whole figure,
// each step, and whether every step a user waits over a second for showed
// the progress window.
#include "../bench/BenchRoad.h"
#include "../bench/BenchSupport.h"
#include "ZibBuildPaths.h"
#include "../tests/e2e/Road.h"
#include "CupsPeer.h"

#include "app/ImportPageWindowController.h"
#include "app/SKTAppDelegate.h"
#include "app/TemplateChooser.h"
#include "app/WelcomeWindowController.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTTextEditingView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/Printer.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "site/SiteSession.h"
#include "window/DocumentWindows.h"
#include "window/print/PrintCommands.h"
#include "window/SKTWindowController.h"
#include "window/print/LabelTemplateSelectionWindowController.h"
#include "window/print/PrintSettingsWindowController.h"
#include "window/dialogs/ProgressWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using e2e::Road;

namespace {

using LabelStep = benchroad::Step;

// Runs the steps in order and returns false at the first that fails, after closing everything it
// opened. `steps` is filled either way, and `why` names the cause of a stop.
bool labelRoad(const QString &root, const QString &queue, QList<LabelStep> &steps, QString *why)
{
    std::unique_ptr<SKTAppDelegate> delegate;
    SKTWindowController *w = nullptr;
    benchroad::Steps step;
    // Shared by the print run and both exports: the signal handler sets it, and each step clears
    // it before starting its own run.
    bool ended = false;
    QString output;
    // Must be called after `w` is set, since it connects to that window's print commands. One call
    // serves all three runs; `w` as the context ends the connection when the window is destroyed.
    auto watchRun = [&] {
        QObject::connect(PrintCommands::of(*w), &PrintCommands::runFinished, w, [&](const QString &o, const QString &) {
            ended = true;
            output = o;
        });
    };
    // Clicks the button a user would see, not the action itself: an action that is absent, hidden
    // or disabled gives no button, and the step fails with the name on stderr.
    auto toolbarItem = [&](const char *name) {
        QAction *a = w->currentToolbar()->findChild<QAction *>(QString::fromLatin1(name));
        QWidget *button = a && a->isVisible() && a->isEnabled() ? w->currentToolbar()->widgetForAction(a) : nullptr;
        if (!button) {
            std::fprintf(stderr, "toolbar: %s not reachable\n", name);
            return false;
        }
        Road::click(button);
        return true;
    };
    bool ok = step("start to welcome window", [&] {
        // The display name is set first, so that the settings and the delegate that follow are
        // made under this edition's name.
        Bundle::setDisplayName(QStringLiteral("Pelorin Label Maker"));
        EditionSettings::shared().reset();
        SiteSession::emptyReceivedPagesFolder();
        delegate = std::make_unique<SKTAppDelegate>();
        delegate->applicationWillFinishLaunching();
        ImportPageWindowController::installApplicationCommand();
        delegate->installApplicationCommands();
        return delegate->showWelcomeWindow() != nullptr;
    });
    ok = ok && step("template chooser", [&] {
        Road::click(delegate->welcomeWindow()->addNewWebsiteButton());
        return Road::waitFor([&] {
            return delegate->templateWindow() && delegate->templateWindow()->isVisible() && !delegate->isPreparingTemplates();
        });
    });
    ok = ok && step("new site", [&] {
        // Takes the first icon that would show in the chooser; isVisibleTo() passes over those
        // that are hidden inside it.
        for (TemplateIconButton *i : delegate->siteIconArray())
            if (i->isVisibleTo(delegate->templateWindow())) {
                Road::click(i);
                break;
            }
        // The answer has to be in the queue before the button opens the panel that asks for the
        // folder.
        FilePanel::queueAnswer(root + QStringLiteral("/Address Labels"));
        Road::click(delegate->templateWindow()->selectButton());
        return Road::waitFor([&] {
            w = delegate->documentWindows().isEmpty() ? nullptr : delegate->documentWindows().last();
            return w != nullptr;
        });
    });
    ok = ok && step("address and picture", [&] {
        std::shared_ptr<SKTText> address;
        // With several text boxes on the page the last in the list is the one typed into.
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g))
                address = t;
        if (!address)
            return false;
        const QPoint at = w->graphicView()->widgetRectFromCanvas(address->bounds()).center();
        // The double click has to open an editor inside the graphic view. Its absence fails the
        // step before any text is sent.
        Road::doubleClick(w->graphicView(), at);
        auto *editing = w->graphicView()->findChild<SKTTextEditingView *>();
        if (!editing)
            return false;
        Road::type(editing, QStringLiteral("Ada Lovelace\n12 Harbour Lane\nPortland, OR 97201"));
        // The click lands 5 pixels inside the view's lower right corner, away from the text, to
        // leave the editor before the picture is dropped.
        Road::click(w->graphicView(), QPoint(w->graphicView()->width() - 5, w->graphicView()->height() - 5));
        const QString png = root + QStringLiteral("/stamp.png");
        QImage stamp(260, 260, QImage::Format_RGB32);
        stamp.fill(QColor(20, 40, 150));
        stamp.save(png);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(png)});
        // The spot is chosen on the canvas and converted, so the picture lands at the same place
        // on the label whatever the view's scale or scroll position.
        const QPoint drop = w->graphicView()->widgetRectFromCanvas(QRectF(1200, 150, 10, 10)).center();
        QDragEnterEvent enter(drop, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->graphicView(), &enter);
        QDropEvent dropped(QPointF(drop), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->graphicView(), &dropped);
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (std::dynamic_pointer_cast<SKTImage>(g))
                return true;
        return false;
    });
    ok = ok && step("print settings", [&] {
        if (!toolbarItem("printSettingsToolbarItem"))
            return false;
        // qobject_cast gives null for a window of another type as well as for none, so one test
        // covers both.
        auto *settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
        if (!settings || !settings->isVisible())
            return false;
        Road::type(settings->startingRowSpotTextField, QStringLiteral("2"));
        Road::type(settings->startingColumnSpotTextField, QStringLiteral("1"));
        return true;
    });
    ok = ok && step("print sheet to CUPS", [&] {
        auto *settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
        // Stands in for the print dialog: it picks the private queue and accepts. It holds a
        // reference to `queue`, so it is taken out again before this function returns.
        Printer::setPanelResponder([&](QPrinter &printer) {
            printer.setPrinterName(queue);
            return true;
        });
        // Connected before the click, so a run that finishes quickly is still seen.
        watchRun();
        ended = false;
        Road::click(settings->printButton);
        return Road::waitFor([&] { return ended; }, 60000);
    });
    ok = ok && step("export sheet as PDF", [&] {
        // Still true from the print run. Without this the wait below would return at once and look
        // at the earlier run's output.
        ended = false;
        FilePanel::queueAnswer(root + QStringLiteral("/LabelSheet"));
        if (!Road::chooseMenuItem(w, QStringLiteral("File"), QStringLiteral("Export Sheet as PDF..."), why))
            return false;
        // Both are needed: the run has to end within 60 seconds, and the file it reported has to
        // exist.
        return Road::waitFor([&] { return ended; }, 60000) && QFileInfo::exists(output);
    });
    ok = ok && step("label template window to A4", [&] {
        if (!toolbarItem("selectTemplateToolbarItem"))
            return false;
        // The paper size is chosen before the list is searched, because the rows are looked up in
        // the filtered list and their index must match the table's.
        const auto chooser = DocumentWindowSlots::of(*w->document()).labelTemplateSelectionWindowController();
        if (!chooser || !testsupport::chooseComboItem(chooser->paperSizePopupButton, QStringLiteral("A4")))
            return false;
        int row = -1;
        for (int i = 0; i < chooser->filteredLabelTemplates().size(); ++i)
            if (chooser->filteredLabelTemplates().at(i)->printDescription == QLatin1String("Label - 21 Per A4 Sheet"))
                row = i;
        if (row < 0)
            return false;
        QTableView *table = chooser->tableView;
        // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not
        // to the table around it.
        Road::click(table->viewport(), table->visualRect(table->model()->index(row, 0)).center());
        Road::click(chooser->selectLabelTemplateButton); // every alert answers its first button: "Change"
        // Asks the document, not the table's selection, so the step passes only if the change was
        // really applied.
        return w->document()->labelTemplateHelper().templateDescription == QLatin1String("Label - 21 Per A4 Sheet");
    });
    ok = ok && step("export A4 sheet", [&] {
        // This is a copy, and the document changes only with setPrintGeometry(). Row and column
        // return to 0 so that the start typed in the print settings step does not carry over to
        // the A4 sheet.
        PrintGeometry g = w->document()->printGeometry();
        g.printStartingRow = 0;
        g.printStartingColumn = 0;
        w->document()->setPrintGeometry(g);
        ended = false;
        FilePanel::queueAnswer(root + QStringLiteral("/A4Sheet"));
        if (!Road::chooseMenuItem(w, QStringLiteral("File"), QStringLiteral("Export Sheet as PDF..."), why))
            return false;
        return Road::waitFor([&] { return ended; }, 60000) && QFileInfo::exists(output);
    });
    steps = step.list;
    if (!step.why.isEmpty())
        *why = step.why;
    // Removed first, as the responder refers to this function's arguments. The windows close next,
    // while the delegate still exists; all this lies within the total the caller measures.
    Printer::setPanelResponder({});
    for (SKTWindowController *d : delegate ? delegate->documentWindows() : QList<SKTWindowController *>())
        d->close();
    delegate.reset();
    Road::settle();
    return ok;
}

void BM_LabelRoadToPrintedSheet(benchmark::State &state)
{
    // The peer is started and checked before the locale is changed, so the early return has
    // nothing to restore.
    testpeer::startSuitePeer();
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    if (!cups || !cups->running()) {
        state.SkipWithError("the CUPS peer did not start");
        return;
    }
    // A default-constructed QLocale holds the current default, which is put back after the loop.
    // In between, the road runs under en_US whatever the machine's own setting.
    const QLocale previous;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The process number keeps two runs at the same time out of each other's folder.
    const QString home = QDir::tempPath() + QStringLiteral("/zibbench-labels-%1").arg(QCoreApplication::applicationPid());
    int run = 0;
    for (auto _ : state) {
        const QString root = home + QStringLiteral("/run%1").arg(++run);
        QDir().mkpath(root);
        QList<LabelStep> steps;
        QString why;
        QElapsedTimer total;
        total.start();
        const bool ok = labelRoad(root, cups->queue(), steps, &why);
        const double seconds = total.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        if (!ok) {
            state.SkipWithError(qPrintable(QStringLiteral("the road stopped at: ") + why));
            // Leaves the loop instead of returning, so that the folder is still removed and the
            // locale restored after a failure.
            break;
        }
        std::printf("\nlabel road, start to the A4 sheet: %.2f s\n", seconds);
        // Wall and processor time stand side by side to tell waiting from work: 2.0 s wall with
        // 0.1 s cpu means the step mostly waited. The one-second mark uses wall time, which is
        // what the user feels.
        for (const LabelStep &s : steps)
            std::printf("  %-28s %7.3f s wall %7.3f s cpu%s\n", qPrintable(s.name), s.seconds, s.cpu,
                        s.seconds > 1.0 ? (s.progress ? "  (progress shown)" : "  (NO PROGRESS SHOWN)") : "");
        // Sorted as a copy, because the count below and the table above use the steps as they ran.
        QList<LabelStep> slowest = steps;
        std::sort(slowest.begin(), slowest.end(), [](const LabelStep &a, const LabelStep &b) { return a.seconds > b.seconds; });
        std::printf("three slowest steps:");
        for (int i = 0; i < 3 && i < slowest.size(); ++i)
            std::printf(" %s (%.2f s)%s", qPrintable(slowest.at(i).name), slowest.at(i).seconds, i < 2 ? "," : "\n");
        int unmarked = 0;
        for (const LabelStep &s : steps)
            unmarked += s.seconds > 1.0 && !s.progress ? 1 : 0;
        state.counters["slow_steps_without_progress"] = unmarked;
    }
    // The folder is not a QTemporaryDir, so it has to be removed by hand, with the runs inside it.
    QDir(home).removeRecursively();
    QLocale::setDefault(previous);
}
BENCHMARK(BM_LabelRoadToPrintedSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
