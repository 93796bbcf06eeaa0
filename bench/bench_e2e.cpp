// The fixed road of "HTML Zib Pro", timed from start to the published site:
// welcome window, template chooser, new site, a page with text, a picture
// and a line, a drag with undo and redo, save, regeneration, preview,
// publishing settings and the upload to a loopback FTP server (started
// before the clock runs). Reports the whole figure, each step, and whether
// every step a user waits over a second for showed the progress window.
#include "../bench/BenchOnce.h"
#include "../bench/BenchRoad.h"
#include "../bench/BenchSupport.h"
#include "ZibBuildPaths.h"
#include "../tests/e2e/Road.h"

#include "app/SKTAppDelegate.h"
#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "window/dialogs/ProgressWindow.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "site/SiteSession.h"
#include "window/page/AddNewPageViewController.h"
#include "window/site/PublishCommands.h"
#include "window/SKTWindowController.h"
#include "app/TemplateChooser.h"
#include "window/site/WebPreviewWindowController.h"
#include "app/WelcomeWindowController.h"
#include "window/listing/ZibNSButton.h"
#include "window/DocumentWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using e2e::Road;

namespace {

using benchroad::chooseItem;
using benchroad::lastWindow;

// Says on stderr what a step found wrong; false, so the road stops there.
bool failed(const char *what)
{
    std::fprintf(stderr, "road: %s\n", what);
    return false;
}

// Counts the graphics whose type is G or derives from it. The steps compare a count from before
// with one from after, because the template's page may already hold such graphics.
template <class G> int countOf(const SKTDocument &doc)
{
    return int(std::count_if(doc.graphics().begin(), doc.graphics().end(),
                             [](const SKTGraphicPtr &g) { return std::dynamic_pointer_cast<G>(g) != nullptr; }));
}

// Points at the directory that is local to main(), which sets it before the benchmarks run and
// outlives them.
QTemporaryDir *g_home = nullptr;

using Step = benchroad::Step;

// The loopback FTP server (pyftpdlib), started before the clock.
struct FtpPeer
{
    QProcess process;
    // Stays 0 until start() has read a port from the server's output.
    int port = 0;
    // True only when the first line the server prints is a positive number: "40213\n" is trimmed
    // and gives 40213, while an error text gives 0 and so false. It can block for 10 seconds on
    // the launch and 20 more on the first output.
    bool start(const QString &root)
    {
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/../tests/peers/ftp_server.py"), root,
                       QStringLiteral("baker"), QStringLiteral("rye")});
        if (!process.waitForStarted(10000) || !process.waitForReadyRead(20000))
            return false;
        port = process.readLine().trimmed().toInt();
        return port > 0;
    }
    ~FtpPeer()
    {
        // Asks the server to end, and kills it if it is still there after 5 seconds. The peer is
        // local to the benchmark's loop, so this happens at the end of each iteration.
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};



// One run of the road; false (with `why`) where it could not go on.
bool runRoad(const QString &root, int ftpPort, QList<Step> &steps, QString *why)
{
    // The locals declared here carry the state from one step to the next, since the lambdas
    // capture them by reference.
    std::unique_ptr<SKTAppDelegate> delegate;
    SKTWindowController *w = nullptr;
    benchroad::Steps step;
    const QString site = root + QStringLiteral("/Harbour Bakery");
    // Each later step is joined with `ok && step(...)`, so the first failure keeps all the
    // following lambdas from running. That is why they can use `delegate`, `w` and `picture`
    // without testing them again.
    bool ok = step("start to welcome window", [&] {
        delegate = benchroad::startEdition(QStringLiteral("HTML Zib Pro"));
        return delegate->welcomeWindow() != nullptr;
    });
    // The step ends only when the window is visible and the templates are prepared, so the
    // preparation is part of its time.
    ok = ok && step("template chooser", [&] {
        Road::click(delegate->welcomeWindow()->addNewWebsiteButton());
        return Road::waitFor([&] { return delegate->templateWindow() && delegate->templateWindow()->isVisible()
                                          && !delegate->isPreparingTemplates(); });
    });
    ok = ok && step("new site from a template", [&] {
        TemplateIconButton *starter = nullptr;
        for (TemplateIconButton *i : delegate->siteIconArray())
            if (i->fileName() == QLatin1String("Starter.varudid"))
                starter = i;
        if (!starter)
            return failed("no Starter template in the chooser");
        // The category comes from the icon itself, and its button is clicked first so that the
        // icon is on show when it is clicked.
        Road::click(delegate->templateWindow()->findChild<QPushButton *>(QStringLiteral("category:") + starter->categoryFolder()));
        Road::click(starter);
        // Queued before the click, because the panel that the button opens takes its answer from
        // the queue.
        FilePanel::queueAnswer(site);
        Road::click(delegate->templateWindow()->selectButton());
        // The assignment inside the condition is intended: it sets `w` for all the later steps as
        // soon as a document window exists.
        return Road::waitFor([&] { return (w = lastWindow(*delegate)) != nullptr; });
    });
    ok = ok && step("add page", [&] {
        if (!chooseItem(w, "Add Page..."))
            return false;
        auto *d = w->findChild<AddNewPageViewController *>(QStringLiteral("AddNewPageViewController"));
        if (!d || !d->isVisible())
            return failed("no Add Page window");
        Road::type(d->pageTitleTextField(), QStringLiteral("Menu"));
        Road::click(d->addNewPageButton());
        // The new page opens in the same window, so the sign of success is the document's file
        // changing to the one named after the typed title: "Menu" gives Menu.varudid.
        return Road::waitFor([&] { return w->document()->fileURL().endsWith(QLatin1String("/Menu.varudid")); });
    });
    const QString menuPage = site + QStringLiteral("/Menu.varudid");
    // Kept outside the step because the drag step compares the bounds of this same picture.
    std::shared_ptr<SKTImage> picture;
    ok = ok && step("text box, picture and line", [&] {
        const int texts = countOf<SKTText>(*w->document()), lines = countOf<SKTLine>(*w->document());
        if (!chooseItem(w, "Text Box"))
            return false;
        if (countOf<SKTText>(*w->document()) != texts + 1)
            return failed("Text Box placed no text box");
        const QString png = root + QStringLiteral("/loaves.png");
        QImage loaves(240, 160, QImage::Format_RGB32);
        loaves.fill(QColor(0xC0, 0x80, 0x30));
        loaves.save(png);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(png)});
        // The drop is played as two events, enter and then drop, as a real drag delivers them.
        // sendEvent() returns after the view has handled the event, so the picture can be looked
        // for right afterwards.
        QDragEnterEvent enter(QPoint(420, 320), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->graphicView(), &enter);
        QDropEvent drop(QPointF(420, 320), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->graphicView(), &drop);
        // Goes through the whole list and keeps the last image found.
        for (const auto &g : w->document()->graphics())
            if (auto i = std::dynamic_pointer_cast<SKTImage>(g))
                picture = i;
        if (!picture)
            return failed("the dropped picture was not placed");
        if (!chooseItem(w, "Dashed Line"))
            return false;
        return countOf<SKTLine>(*w->document()) == lines + 1 || failed("Dashed Line placed no line");
    });
    ok = ok && step("drag, undo and redo", [&] {
        const QRectF placed = picture->bounds();
        // The bounds are in canvas coordinates and the mouse works in widget coordinates, so the
        // grip is converted first. The drag then goes 80 pixels right and 40 down from the
        // picture's centre.
        const QPoint grip = w->graphicView()->widgetRectFromCanvas(placed).center();
        Road::drag(w->graphicView(), grip, grip + QPoint(80, 40));
        const QRectF moved = picture->bounds();
        if (moved == placed)
            return failed("the drag did not move the picture");
        if (!chooseItem(w, "Undo"))
            return false;
        // The bounds must match exactly: Undo has to give back `placed`, and Redo has to give
        // `moved` again.
        if (picture->bounds() != placed)
            return failed("Undo did not put the picture back");
        if (!chooseItem(w, "Redo"))
            return false;
        return picture->bounds() == moved || failed("Redo did not move the picture again");
    });
    ok = ok && step("save (leaving the page)", [&] {
        // Taken before the page is left, because the save is proved by the file's changed
        // modification time.
        const QDateTime written = QFileInfo(menuPage).lastModified();
        // Clicks the first tile that belongs to another page; going there is what makes the window
        // save Menu.
        for (ZibNSButton *t : w->pageTiles())
            if (t->pageName() != QLatin1String("Menu.varudid")) {
                Road::click(t);
                break;
            }
        // Checked apart from the time, so that a click that led nowhere is not reported as a
        // failed save.
        if (w->document()->fileURL().endsWith(QLatin1String("/Menu.varudid")))
            return failed("the page was not left");
        return QFileInfo(menuPage).lastModified() != written || failed("leaving the page did not save it");
    });
    ok = ok && step("regenerate website", [&] { return chooseItem(w, "Regenerate Website"); });
    ok = ok && step("preview", [&] {
        // Without the web engine the preview goes to the user's browser: nothing here to time.
        if (!WebPreviewWindowController::hasWebEngine())
            return failed("no web engine for the preview window");
        if (!chooseItem(w, "Preview"))
            return false;
        bool loaded = false;
        // The window may come some time after the menu choice, so it has its own wait of up to 20
        // seconds before its signal can be connected.
        if (!Road::waitFor([&] { return DocumentWindowSlots::of(*w->document()).webPreviewWindowController() != nullptr; }, 20000))
            return failed("no preview window");
        QObject::connect(DocumentWindowSlots::of(*w->document()).webPreviewWindowController().get(), &WebPreviewWindowController::loadFinished,
                         [&loaded](bool) { loaded = true; });
        // The result is kept rather than returned at once, so that the preview window is closed
        // after a timeout as well as after a load.
        const bool shown = Road::waitFor([&] { return loaded; }, 20000);
        DocumentWindowSlots::of(*w->document()).webPreviewWindowController()->close();
        return shown || failed("the preview never loaded");
    });
    ok = ok && step("publishing settings", [&] {
        if (!chooseItem(w, "Publishing Settings..."))
            return false;
        QWidget *sheet = w->findChild<QWidget *>(QStringLiteral("Preferences"));
        if (!sheet || !sheet->isVisible())
            return failed("no publishing settings");
        // The names are the object names of the line edits. The port is the one the FTP peer
        // reported for this run.
        const QList<std::pair<const char *, QString>> fields = {
            {"FTPServer", QStringLiteral("127.0.0.1")}, {"FTPUsername", QStringLiteral("baker")},
            {"FTPPassword", QStringLiteral("rye")}, {"FTPRemotePath", QStringLiteral("www")},
            {"FTPWebsiteBaseURL", QStringLiteral("http://127.0.0.1:9/www")},
            {"FTPServerPortNumber", QString::number(ftpPort)}};
        for (const auto &[name, value] : fields) {
            auto *field = Road::control<QLineEdit>(QString::fromLatin1(name), sheet);
            // The missing field's own name becomes the message, which tells on stderr which of the
            // six was not found.
            if (!field)
                return failed(name);
            Road::type(field, value);
        }
        Road::click(Road::control<QAbstractButton>(QStringLiteral("saveAndCloseButton"), sheet));
        // A sheet that is still visible after its button was clicked has not accepted the
        // settings.
        return !sheet->isVisible() || failed("the publishing settings stayed open");
    });
    ok = ok && step("publish website", [&] {
        bool ended = false, success = false;
        // Connected before the menu choice, so an upload that ends while the command is still
        // running is not missed. `ended` and `success` are separate because an upload can end
        // without succeeding.
        QObject::connect(w->publishCommands(), &PublishCommands::uploadEnded, [&](bool s) {
            ended = true;
            success = s;
        });
        if (!chooseItem(w, "Publish Website"))
            return false;
        if (!Road::waitFor([&] { return ended; }, 120000) || !success)
            return failed("the upload did not end well");
        // Looks in the folder the server serves instead of trusting the signal alone: the remote
        // path "www" lies under ftproot, and the page Menu.varudid arrives there as Menu.html.
        return QFileInfo::exists(root + QStringLiteral("/ftproot/www/Menu.html"))
               || failed("the server holds no Menu page");
    });
    // Copied after a failure too, so the caller has the steps that did run.
    steps = step.list;
    if (!step.why.isEmpty())
        *why = step.why;
    // The windows are closed while their delegate still exists, and only then is it released. The
    // caller stops its clock after this function returns, so the total also holds this closing and
    // is more than the sum of the steps.
    for (SKTWindowController *d : delegate ? delegate->documentWindows() : QList<SKTWindowController *>())
        d->close();
    delegate.reset();
    Road::settle();
    return ok;
}

void BM_FixedRoadToPublishedSite(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        // A numbered folder for each iteration, run1 first, keeps a site or upload from an earlier
        // run from satisfying the checks of a later one.
        const QString root = g_home->path() + QStringLiteral("/run%1").arg(++run);
        QDir().mkpath(root + QStringLiteral("/ftproot/www"));
        FtpPeer ftp;
        if (!ftp.start(root + QStringLiteral("/ftproot"))) {
            state.SkipWithError("the FTP peer did not start");
            return;
        }
        QList<Step> steps;
        QString why;
        QElapsedTimer total;
        total.start();
        const bool ok = runRoad(root, ftp.port, steps, &why);
        const double seconds = total.nsecsElapsed() / 1e9;
        // The benchmark is registered with manual time, so this value, in seconds, is what gets
        // reported. The server's start and the printing below stay out of it.
        state.SetIterationTime(seconds);
        if (!ok) {
            state.SkipWithError(qPrintable(QStringLiteral("the road stopped at: ") + why));
            return;
        }
        std::printf("\nfixed road, start to published site: %.2f s\n", seconds);
        for (const Step &s : steps)
            std::printf("  %-28s %7.3f s%s\n", qPrintable(s.name), s.seconds,
                        s.seconds > 1.0 ? (s.progress ? "  (progress shown)" : "  (NO PROGRESS SHOWN)") : "");
        // A copy is sorted, so `steps` keeps the order of the road.
        QList<Step> slowest = steps;
        std::sort(slowest.begin(), slowest.end(), [](const Step &a, const Step &b) { return a.seconds > b.seconds; });
        std::printf("three slowest steps:");
        for (int i = 0; i < 3 && i < slowest.size(); ++i)
            std::printf(" %s (%.2f s)%s", qPrintable(slowest.at(i).name), slowest.at(i).seconds, i < 2 ? "," : "\n");
        state.counters["steps"] = double(steps.size());
        int unmarked = 0;
        // A step of 1.4 s without the progress window adds 1; one of 0.9 s adds nothing, with or
        // without it.
        for (const Step &s : steps)
            unmarked += s.seconds > 1.0 && !s.progress ? 1 : 0;
        state.counters["slow_steps_without_progress"] = unmarked;
    }
}
// One iteration, since a single run already goes through the whole road, and manual time, so that
// only the span measured in the loop counts.
BENCHMARK(BM_FixedRoadToPublishedSite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application so that it is removed after it; the home is switched before
    // QApplication is constructed.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zibbench-XXXXXX"));
    benchsupport::useTemporaryHome(home);
    g_home = &home;
    QApplication app(argc, argv);
    // Settings and secrets go to files under the temporary home before any edition starts, so the
    // FTP account typed on the road stays out of the user's own stores.
    UserDefaults::standard().setStoragePath(home.path() + QStringLiteral("/config/defaults.json"));
    SecretStore::standard().setStoragePath(home.path() + QStringLiteral("/secrets/secrets.json"));
    // The templates are made by the build: its resources, unless told otherwise.
    const QString built = QStringLiteral(ZIB_BUILD_PLUGINS "/../resources");
    // A folder named in ZIB_RESOURCES wins; the build's resources are used only if that variable
    // is empty and the folder exists.
    if (qEnvironmentVariableIsEmpty("ZIB_RESOURCES") && QFileInfo(built).isDir())
        Bundle::setResourcePath(QDir(built).absolutePath());
    // Every alert takes its first answer ("Proceed", "OK"); panels answer from the queue.
    Alert::setResponder([](const Alert::Record &) { return int(Alert::FirstButton); });
    FilePanel::setResponder(FilePanel::defaultTestResponder());
    // One run of a user's step for the performance table.
    const QStringList arguments = app.arguments();
    // value(1) gives an empty string when there is no argument, so a plain start falls through to
    // the benchmarks. A matching option gets the arguments after it and its result becomes the
    // exit code; this comes before the benchmark library reads the command line.
    if (arguments.value(1) == QLatin1String("--publish-site"))
        return benchonce::publishSite(arguments.mid(2));
    if (arguments.value(1) == QLatin1String("--send-mail"))
        return benchonce::sendMail(arguments.mid(2));
    if (arguments.value(1) == QLatin1String("--chronalia-collection"))
        return benchonce::chronaliaCollection(arguments.mid(2));
    if (arguments.value(1) == QLatin1String("--insert-photos"))
        return benchonce::insertPhotos(arguments.mid(2));
    if (arguments.value(1) == QLatin1String("--zoom-photo"))
        return benchonce::zoomPhoto(arguments.mid(2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
