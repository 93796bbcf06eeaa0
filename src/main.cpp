// The application executable. With no option it starts as a user meets it:
// the edition's menus and the welcome window (the shop settings in the shop
// edition); every page document, site folder or address given as an
// argument opens too, each page in its own window. While an instance of the
// edition runs, a later start hands its arguments to it and ends.
//
// Options (`--help` lists them with the editions' names; `--version`; an
// option it does not know ends the start with status 2): `--edition "NAME"`
// chooses the edition; `--print-settings` prints
// the edition's settings as JSON; `--list-site PATH` lists a site folder's
// pages and `--regenerate-site PATH` (with `--force` for every page, and
// `--threads N` for the pages worked on at once, one per core by default)
// regenerates it, both without a window; `--publishing-settings` opens the
// publishing settings window; `--window` opens a page window on an empty page
// (the blank design in the editions whose pages take a print stock) or on
// the page given; `--exit-when-shown` starts on its own, without
// handing over, and ends once the first window shows (for checks and timing);
// `--exit-when-painted` likewise ends once a page's canvas has first painted;
// `--cloud-signin ADDRESS` (the handler of the zibmail: addresses the browser
// opens after a cloud-storage sign-in) hands the address to the running
// instances, where the one that began the sign-in completes it.
#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <ctime>
#include <optional>
#include <thread>

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "widgets/ApplicationStyle.h"
#include "widgets/PasteGuard.h"
#include "widgets/WindowPlacement.h"
#include "platform/Alert.h"
#include "platform/AlertWindow.h"
#include "platform/Bundle.h"
#include "platform/FilePanelWindow.h"
#include "platform/FontActivation.h"
#include "platform/Logging.h"
#include "platform/ParallelWork.h"
#include "platform/PictureMemory.h"
#include "platform/StringTables.h"
#include "app/CommandLine.h"
#include "app/LocalFileName.h"
#include "app/QuitRequests.h"
#include "app/SKTAppDelegate.h"
#include "app/ScriptingBus.h"
#include "pagefile/SaveWhileEventsTurn.h"
#include "app/SingleInstance.h"
#include "window/site/PreferenceWindowController.h"

#include "pagefile/PagePackage.h"
#include "site/SiteCommandLine.h"
#include "site/SiteSession.h"
#include "app/ImportPageWindowController.h"
#include "window/SKTWindowController.h"

namespace {

// A page or folder as an absolute path; an address as it is.
QByteArray handOverArgument(const QByteArray &argument)
{
    if (argument.isEmpty())
        return argument;
    const QString text = QFile::decodeName(argument);
    const QUrl url(text);
    if (!url.scheme().isEmpty() && url.scheme().size() > 1 && !QFileInfo::exists(text))
        return argument;
    return LocalFileName::absolute(argument);
}

// The desktop's accessibility bridge asks for the session bus when the first
// button or label is made, and waits there; where no session bus runs, the
// bus library even tries to launch one first. Asked on a thread of its own
// as the start begins its own work, the connection is ready (or known to be
// missing) by the time the first window is built.
class SessionBusInBackground
{
public:
    SessionBusInBackground()
    {
        // Only platforms with that bridge; elsewhere nothing asks for the bus
        // before the first window shows.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
            m_thread = std::thread([beside = parallelwork::currentProcessor()] {
                const parallelwork::AwayFromProcessor away(beside);
                // After fontconfig's read of the system's fonts, which has the
                // other core until then: the bus library forks to look for a
                // bus to launch, and the first window needs the fonts sooner.
                FontActivation::waitForSystemFonts();
                QDBusConnection::sessionBus();
            });
    }
    ~SessionBusInBackground()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

// Ends the application once a page's canvas has painted for the first time:
// a timing hook that tells the measuring process when the page is seen.
class FirstCanvasPaint : public QObject
{
public:
    // The open of the page starts now: the paint line says how long after.
    void openStarts()
    {
        m_open.start();
        m_openCpuMs = processorMs();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->inherits("SKTGraphicView")) {
            m_seen = true;
            // Queued: the paint this event asks for happens first.
            QTimer::singleShot(0, qApp, [this] {
                QTextStream(stdout) << "Canvas painted "
                                    << (m_open.isValid() ? QString::number(m_open.nsecsElapsed() / 1e6, 'f', 1)
                                                         : QStringLiteral("?"))
                                    << " ms after the open began, "
                                    << QString::number(processorMs() - m_openCpuMs, 'f', 1) << " ms of processor time"
                                    << Qt::endl;
                QApplication::exit(0);
            });
        }
        return false;
    }

private:
    static double processorMs()
    {
        // Processor time of the whole process, every thread.
        return double(std::clock()) * 1e3 / CLOCKS_PER_SEC;
    }

    bool m_seen = false;
    QElapsedTimer m_open;
    double m_openCpuMs = 0;
};

// Ends the application once the welcome window has painted for the first time.
class FirstWindowPaint : public QObject
{
public:
    explicit FirstWindowPaint(QTextStream &out) : m_out(out) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && qobject_cast<WelcomeWindowController *>(watched)) {
            m_seen = true;
            // Queued: the paint this event asks for happens first.
            QTimer::singleShot(0, qApp, [this] {
                m_out << "Welcome window shown" << Qt::endl;
                QApplication::exit(0);
            });
        }
        return false;
    }

private:
    QTextStream &m_out;
    bool m_seen = false;
};

int openEmptyPageWindow(QApplication &app, SKTAppDelegate &delegate, const QString &pagePath)
{
    if (const QString blank = pagePath.isEmpty() ? SKTAppDelegate::emptyPageWindowSource() : QString();
        !blank.isEmpty()) {
        // The blank design gives the page its stock, as New does.
        if (!delegate.openUntitledCopy(blank)) {
            Alert::run(QObject::tr("The page could not be opened"), blank, {QObject::tr("OK")});
            return 1;
        }
        return QuitRequests::ended() ? 0 : app.exec();
    }
    SKTWindowController window;
    if (!pagePath.isEmpty() && QFileInfo(pagePath).isDir()) {
        // A site folder: its pages beside the canvas, the first one open.
        window.show();
        window.setOpenWebsiteFolderPath(pagePath);
    } else if (!pagePath.isEmpty()) {
        QString error;
        if (!window.openPage(pagePath, &error)) {
            Alert::run(QObject::tr("The page could not be opened"), QStringLiteral("%1\n%2").arg(pagePath, error),
                       {QObject::tr("OK")});
            return 1;
        }
    }
    window.show();
    // A SIGTERM while the page was read ended the start.
    if (QuitRequests::ended())
        return 0;
    return app.exec();
}

// Hands a sign-in redirect to every running instance: only the one whose
// sign-in it answers takes it. Needs no display.
int handOverCloudSignIn(int argc, char **argv, const QString &address)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (QUrl(address).scheme() != QLatin1String("zibmail")) {
        err << "zib: --cloud-signin needs a zibmail: address" << Qt::endl;
        return 2;
    }
    int taken = 0;
    for (const QString &socket : SingleInstance::serverPaths())
        taken += SingleInstance::handOff(socket, address) ? 1 : 0;
    if (taken == 0) {
        err << "zib: no running instance to complete the sign-in; start it and sign in again" << Qt::endl;
        return 1;
    }
    return 0;
}

// Hands the start over to the edition's running instance, or becomes it.
// Answers the exit status when this start ends here. Where a running
// instance took the connection but not all of the pages, `handed` keeps
// those it did not take and `notTaken` says so: this start opens them.
std::optional<int> handOverOrListen(SingleInstance &instance, const QString &socket, QList<QByteArray> &handed,
                                    bool *notTaken)
{
    QTextStream err(stderr);
    const QString name = Bundle::displayName();
    *notTaken = false;
    if (!SingleInstance::usablePath(socket)) {
        // No instance can be reached there, nor can this one be: it runs on
        // its own.
        err << "zib: the runtime folder's path is too long for the socket that keeps one " << name
            << " at a time (" << socket << "); starting without it" << Qt::endl;
        return std::nullopt;
    }
    const QString display = SingleInstance::currentDisplay();
    instance.setDisplay(display);
    SingleInstance::HandOver handOver;
    qsizetype taken = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        handOver = SingleInstance::handOver(socket, handed, display, 2000, &taken);
        if (handOver.result == SingleInstance::HandOver::Taken)
            return 0;
        if (handOver.result == SingleInstance::HandOver::OtherDisplay) {
            // Never a second instance beside a live one on another display:
            // its windows would open where this user cannot see them.
            err << "zib: " << name << " is already running on display " << handOver.display
                << "; use it there, or quit it and start again here" << Qt::endl;
            return 1;
        }
        if (handOver.result == SingleInstance::HandOver::Refused || taken > 0)
            break;
        if (attempt == 0 && instance.listen(socket))
            return std::nullopt;
    }
    if (handOver.result == SingleInstance::HandOver::Unreachable && taken == 0) {
        // Nothing listens there and no socket could be put there: no
        // instance is reachable, and later starts cannot reach this one.
        if (QFileInfo(socket).exists() || QFileInfo(socket).isSymLink())
            err << "zib: something that is not a running " << name << " is in the place of its socket (" << socket
                << "); starting without it: later starts cannot hand their pages over to this one" << Qt::endl;
        else
            err << "zib: cannot make the socket that keeps one " << name << " at a time (" << socket
                << "); starting without it: later starts cannot hand their pages over to this one" << Qt::endl;
        return std::nullopt;
    }
    // A live instance that does not take the start: its pages are not
    // dropped; this start opens them on its own (its work folder is its own).
    handed = handed.mid(taken);
    *notTaken = true;
    err << "zib: another instance of " << name << " is running and did not answer; "
        << (handed.isEmpty() || handed == QList<QByteArray>{QByteArray()} ? "starting on its own"
                                                                          : "opening the pages here on its own")
        << Qt::endl;
    return std::nullopt;
}

// The alert of a start whose pages the running instance did not take.
void tellNotHandedOver(const QList<QByteArray> &pages)
{
    const QString name = Bundle::displayName();
    QStringList shown;
    for (const QByteArray &page : pages)
        if (!page.isEmpty())
            shown.append(LocalFileName::shown(page));
    QString text = StringTables::localized(QStringLiteral("%1 is already running but did not answer this start in "
                                                          "time, so this start runs on its own beside it."))
                       .arg(name);
    if (!shown.isEmpty())
        text += u'\n'
                + StringTables::localized(QStringLiteral("These pages open here in windows of their own:")) + u'\n'
                + shown.join(u'\n');
    Alert::run(StringTables::localized(QStringLiteral("The running %1 did not answer")).arg(name), text,
               {StringTables::localized(QStringLiteral("OK"))});
}

// What the process sets before the application object is made.
void prepareProcessBeforeApplication()
{
    // libzip turns every archive entry's time into a time_t with mktime. With
    // TZ unset, glibc looks at /etc/localtime's status again at each call,
    // under one lock that a page's unpacking threads then queue on; naming
    // the same zone has it read once. Before any thread reads the
    // environment. Qt reads ":/etc/localtime" as the system's own zone.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // Before any picture is made.
    picturememory::adviseHeapForLargePages();
    picturememory::allowLargePictures();
    // fontconfig reads the system's fonts while the application object is made.
    FontActivation::readSystemFontsInBackground();
}

// The site commands, printing the settings and the publishing settings
// window: a start that shows no page.
int runWithoutWindows(QApplication &app, const CommandLine::Start &options, QTextStream &out)
{
    DataCentre::initializeData();
    // Pages unpacked by an earlier run of this instance go.
    SiteSession::emptyReceivedPagesFolder();
    if (options.siteCommand)
        return SiteCommandLine::run(options.siteArguments, out);
    if (options.printSettings) {
        out << QJsonDocument(EditionSettings::shared().toJson()).toJson(QJsonDocument::Indented);
        return 0;
    }
    AlertWindow::install();
    FilePanelWindow::install();
    PreferenceWindowController preferences;
    QObject::connect(&preferences, &QDialog::finished, &app, &QApplication::quit);
    preferences.showPreferencesPanel();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Help, the version and a wrong option end here: no window, no socket.
    CommandLine::Start options;
    if (const std::optional<int> status = CommandLine::parse(argc, argv, &options))
        return *status;
    if (options.cloudSignIn)
        return handOverCloudSignIn(argc, argv, options.cloudSignInAddress);
    prepareProcessBeforeApplication();
    const bool printSettings = options.printSettings;
    const bool siteCommand = options.siteCommand;
    const bool publishingSettings = options.publishingSettings;
    // Printing the settings and the site commands need no display.
    if ((printSettings || siteCommand) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setStyle(new ApplicationStyle);
    PasteGuard::install();
    // The offscreen platform has no window manager and a made-up screen.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        WindowPlacement::install();
    Bundle::chooseEdition(options.edition, QString::fromLocal8Bit(argv[0]), DataCentre::editionDisplayNames());
    QApplication::setApplicationName(Bundle::displayName());
    QApplication::setApplicationVersion(Bundle::version());
    Logging::installSystemLog(QStringLiteral("zib"));
    QTextStream out(stdout);

    if (siteCommand || printSettings || publishingSettings)
        return runWithoutWindows(app, options, out);

    const bool emptyPageWindow = options.window;
    const bool exitWhenShown = options.exitWhenShown;
    const bool exitWhenPainted = options.exitWhenPainted;
    // The --window start opens the first page named.
    const QString pagePath = options.pages.isEmpty() ? QString() : QFile::decodeName(options.pages.first());

    // A running instance of this edition takes the arguments; nothing here
    // is removed or opened then.
    SingleInstance instance;
    const QString socket = SingleInstance::serverPath(Bundle::identifier());
    QList<QByteArray> handed;
    for (const QByteArray &page : options.pages)
        handed.append(handOverArgument(page));
    FirstCanvasPaint firstPaint;
    if (exitWhenPainted)
        app.installEventFilter(&firstPaint);
    // The welcome window counts as shown once it has painted, as the user
    // sees it.
    FirstWindowPaint firstWindowPaint(out);
    if (exitWhenShown)
        app.installEventFilter(&firstWindowPaint);
    bool notTaken = false;
    if (!exitWhenShown && !exitWhenPainted && !emptyPageWindow) {
        if (const std::optional<int> status = handOverOrListen(instance, socket, handed, &notTaken))
            return *status;
        if (handed == QList<QByteArray>{QByteArray()})
            handed.clear();
    }
    // Once this start is known to stay.
    const SessionBusInBackground sessionBus;

    // The pages named are read once the start is done; what their read
    // needs first is loaded meanwhile.
    if (!handed.isEmpty())
        PagePackage::loadReadersInBackground();
    AlertWindow::install();
    FilePanelWindow::install();
    if (notTaken)
        tellNotHandedOver(handed);
    SKTAppDelegate delegate;
    // What needs no font is done while Qt reads the font list.
    delegate.applicationWillFinishLaunching([&] {
        const EditionSettings &settings = EditionSettings::shared();
        out << "Edition: " << settings.editionName() << " (" << settings.pageDocumentExtension << ")" << Qt::endl;
        delegate.installApplicationCommands();
        // SIGTERM and the session manager's save request ask as File > Quit does.
        QuitRequests::install();
        ImportPageWindowController::installApplicationCommand();
        // The window the start shows, where it is the welcome window.
        if (!emptyPageWindow && handed.isEmpty())
            delegate.prepareWelcomeWindow();
    }, !emptyPageWindow && handed.isEmpty());
    if (emptyPageWindow) {
        SiteSession::emptyReceivedPagesFolder();
        return openEmptyPageWindow(app, delegate, pagePath);
    }
    delegate.applicationDidFinishLaunching(!handed.isEmpty());
    // What was opened goes to the standard output, for scripts that start us.
    auto open = [&](const QList<QByteArray> &arguments) {
        delegate.openHandedOverAll(arguments, [&out](const QByteArray &argument, bool opened) {
            if (!argument.isEmpty())
                out << (opened ? "Opened " : "Could not open ") << LocalFileName::shown(argument) << Qt::endl;
        });
    };
    // What later starts hand over opens too while an alert of the pages
    // named here waits.
    // A save in progress ends first: what they open could be the page it writes.
    QObject::connect(&instance, &SingleInstance::received, &delegate, [&](const QList<QByteArray> &arguments) {
        if (savewhileeventsturn::commandsWait())
            savewhileeventsturn::afterSaves([&open, arguments] { open(arguments); });
        else
            open(arguments);
    });
    // Scripts reach the open pages over the session bus, once the first
    // window is up (while an alert of the pages named waits, too).
    ScriptingBus scripting;
    if (!exitWhenShown && !exitWhenPainted)
        QTimer::singleShot(0, &app, [&] { scripting.publish(Bundle::identifier()); });
    if (!handed.isEmpty()) {
        firstPaint.openStarts();
        open(handed);
        // Nothing could be opened: the user starts from the welcome window.
        if (SKTAppDelegate::visibleWindowCount() == 0) {
            if (exitWhenPainted)
                return 1; // no canvas will ever paint
            delegate.applicationDidBecomeActive();
        }
    }
    if (exitWhenShown) {
        QTimer::singleShot(0, &app, [&] {
            const WelcomeWindowController *welcome = delegate.welcomeWindow();
            if (!welcome || !welcome->isVisible()) {
                out << (delegate.shopSettingsLaunches() > 0 ? "Shop settings requested" : "No welcome window")
                    << Qt::endl;
                QApplication::exit(0);
            }
        });
    }
    // A SIGTERM while an alert of the start was up (a page that could not
    // be opened) ended it.
    if (QuitRequests::ended())
        return 0;
    return app.exec();
}
