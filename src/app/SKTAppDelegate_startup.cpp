// From the start of the process to the moment the user can work: the
// edition, its menus and their titles, the received pages emptied, the
// welcome window; and the welcome window again on activation.
#include "app/SKTAppDelegate.h"

#include "app/LocalFileName.h"
#include "app/QuitRequests.h"

#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "model/SKTDocument.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FontActivation.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "site/SiteSession.h"
#include "window/mail/MailCommands.h"
#include "window/SKTWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/listing/ZibNSButton.h"
#include "app/WelcomeWindowController.h"
#include "window/shop/ShopSettingsWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <langinfo.h>
#include <sys/stat.h>
#include <QMenu>
#include <QUrl>

namespace {

// With no desktop theme Qt calls the desktop's font "Sans Serif", a family no
// system has, and sorts every font to find one for it each time a window
// first draws text. Widgets ask for the family it is drawn in instead; QFont()
// keeps the desktop's name, which pages made with it store.
void drawWidgetsInTheDesktopFontsFamily()
{
    const QFont desktop = QApplication::font();
    const QString drawn = FontActivation::drawnFamily(desktop.family());
    if (drawn == desktop.family())
        return;
    QFont font = desktop;
    font.setFamily(drawn);
    QApplication::setFont(font, "QWidget");
}

} // namespace

void SKTAppDelegate::applicationWillFinishLaunching(const std::function<void()> &whileFontsAreRead, bool welcomeFirst)
{
    // The menus need no font: they are made while Qt reads the font list.
    // The shop edition shows its settings first, which draw in the bundle's
    // fonts too.
    const int edition = EditionTables::editionForName(Bundle::displayName());
    const bool fontsLater = welcomeFirst && !EditionFamily::is(EditionFamily::Family::Shop, edition);
    DataCentre::initializeEditionData(fontsLater);
    runAppSpecificMenuSetups();
    FontActivation::prepareDrawnFamily(QApplication::font().family());
    // While the bundle's fonts wait, the desktop's family is the one
    // fontconfig alone answers: set now, before the first window's widgets
    // are made, which then need no telling.
    if (fontsLater)
        drawWidgetsInTheDesktopFontsFamily();
    if (whileFontsAreRead)
        whileFontsAreRead();
    DataCentre::initializeFontData(fontsLater);
    if (!fontsLater)
        drawWidgetsInTheDesktopFontsFamily();
    // The cloud-storage sign-in comes back as an address handed over by the
    // launcher (see openHandedOver); nothing is registered here.
}

void SKTAppDelegate::applicationDidFinishLaunching(bool openingAtStart)
{
    m_autosaves = false;
    SiteSession::emptyReceivedPagesFolder();
    // What this run unpacked and staged goes with it (pages are saved as
    // their windows close, before the quit).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { DataCentre::removeTempWorkFolder(); });
    // A page or site named at start opens in place of the welcome window.
    if (!openingAtStart)
        showWelcomeWindow();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
    });
}

void SKTAppDelegate::setAutosavingDelay(double delay)
{
    m_autosavingDelay = delay;
}

int SKTAppDelegate::visibleWindowCount()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu *>(w) && w->windowType() != Qt::ToolTip
            && w->windowType() != Qt::Popup)
            ++count;
    return count;
}

void SKTAppDelegate::applicationDidBecomeActive()
{
    if (visibleWindowCount() > 1)
        return;
    // Coming back to a page or site never covers it with the welcome window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<SKTWindowController *>(w) && w->isVisible())
            return;
    // The shop window that is the only one shown stays as it is.
    if (m_shopSettings && m_shopSettings->isVisible()) {
        m_shopSettings->raise();
        return;
    }
    // The welcome window that is the only one shown stays as it is.
    if (m_welcome && m_welcome->isVisible()) {
        m_welcome->raise();
        return;
    }
    showWelcomeWindow();
}

void SKTAppDelegate::setShopSettingsLauncher(std::function<void()> launcher)
{
    m_shopLauncher = std::move(launcher);
}

void SKTAppDelegate::launchShopSettings()
{
    ++m_shopLaunches;
    if (m_shopLauncher)
        m_shopLauncher();
    else
        openShopSettingsWindow();
}

void SKTAppDelegate::dismissWelcomeWindow()
{
    orderOutWelcome();
}

// A record lives in its records site: its base template and its listing
// make it, and its forms save into it. Alone it would show an empty canvas.
bool SKTAppDelegate::openRecordInItsSite(const QFileInfo &info)
{
    const auto refuse = [this, &info](const QString &why) {
        refuseOpening(StringTables::localized(QStringLiteral("The record could not be opened")),
                      QStringLiteral("%1\n%2").arg(info.absoluteFilePath(), why));
        return false;
    };
    const QString extension = EditionSettings::shared().pageDocumentExtension;
    if (info.suffix().compare(extension, Qt::CaseInsensitive) != 0)
        return refuse(StringTables::localized(QStringLiteral("This edition opens its records (.%1) only, in the folder "
                                                             "of records that holds them."))
                          .arg(extension));
    // Each record has a window of its own; its folder's other windows follow
    // its saves, and ask before writing over them.
    SKTWindowController *window = launchSelectedWebsite(info.absolutePath(), false, true);
    if (!window)
        return refuse(StringTables::localized(QStringLiteral("Its folder could not be opened as a records folder.")));
    ZibNSButton *tile = window->grabZibButtonWithPageName(info.fileName());
    if (!tile || !window->launchSelected(tile))
        return refuse(StringTables::localized(QStringLiteral("Its folder was opened, but the record could not be read "
                                                             "there.")));
    // A record copied away from its records folder lacks what the base
    // template shows on every record: said, not left as a bare canvas.
    const QString base = info.absolutePath() + QStringLiteral("/basetemplate.") + extension;
    if (window->document() && window->document()->useBaseTemplateFlag() > 0 && !QFileInfo::exists(base))
        runOrHoldAlert({StringTables::localized(QStringLiteral("This folder holds no base template")),
                        StringTables::localized(QStringLiteral("%1 is shown with its record, but without what the base "
                                                               "template of its records folder shows on every record "
                                                               "(such as the clinic's name and hours): %2 holds no base "
                                                               "template. Open the record in the folder of records it "
                                                               "came from, or copy that folder's base template beside "
                                                               "it."))
                            .arg(info.fileName(), info.absolutePath()),
                        {StringTables::localized(QStringLiteral("OK"))},
                        {}});
    return true;
}

void SKTAppDelegate::refuseOpening(const QString &title, const QString &text)
{
    qCInfo(lcPlatform).noquote() << title << "--" << QString(text).replace(u'\n', u' ');
    runOrHoldAlert({title, text, {StringTables::localized(QStringLiteral("OK"))}, {}});
}

void SKTAppDelegate::runOrHoldAlert(OpeningAlert alert)
{
    if (m_heldAlerts) {
        m_heldAlerts->append(std::move(alert));
        return;
    }
    const int answer = Alert::run(alert.title, alert.text, alert.buttons);
    if (alert.answered)
        alert.answered(answer);
}

SKTWindowController *SKTAppDelegate::windowShowingPage(const QString &path) const
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    for (SKTWindowController *window : documentWindows())
        if (window->isVisible() && window->document() && !window->document()->fileURL().isEmpty()
            && QFileInfo(window->document()->fileURL()).canonicalFilePath() == wanted)
            return window;
    return nullptr;
}

SKTWindowController *SKTAppDelegate::windowOfSite(const QString &folder) const
{
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    for (SKTWindowController *window : documentWindows())
        if (window->isVisible() && !window->openWebsiteFolder().isEmpty()
            && QFileInfo(window->openWebsiteFolder()).canonicalFilePath() == wanted)
            return window;
    return nullptr;
}

// A page opened again comes to the front in its window: a second window
// on the same file would let one window's save undo the other's edits.
bool SKTAppDelegate::showOpenPage(const QString &path)
{
    SKTWindowController *window = windowShowingPage(path);
    // A page of a site open in a window is shown there (the page shown
    // before is saved as on any change of page); a record opens in a window
    // of its own (openRecordInItsSite).
    if (!window && EditionSettings::shared().recordFieldNames.isEmpty()) {
        window = windowOfSite(QFileInfo(path).absolutePath());
        ZibNSButton *tile = window ? window->grabZibButtonWithPageName(QFileInfo(path).fileName()) : nullptr;
        if (!tile)
            return false;
        window->launchSelected(tile);
    }
    if (!window)
        return false;
    window->raise();
    window->activateWindow();
    orderOutWelcome();
    return true;
}

namespace {

// A name the program cannot read is said to be so, with the way out: no
// "No such file" for a file that is there.
QString unreadableNameText(const QByteArray &name)
{
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return QStringLiteral("%1\n%2").arg(LocalFileName::shown(name),
                                            StringTables::localized(QStringLiteral("No such file.")));
    return QStringLiteral("%1\n%2").arg(
        LocalFileName::shown(name),
        StringTables::localized(QStringLiteral("The file's name holds characters that are not text in the system's "
                                               "encoding (%1), so the file cannot be opened under it. Rename the "
                                               "file with letters the encoding knows, for example in the file "
                                               "manager, and open it again."))
            .arg(QString::fromLocal8Bit(::nl_langinfo(CODESET))));
}

} // namespace

void SKTAppDelegate::showHiddenWindows()
{
    // Hide leaves the windows minimized, and a window manager without a task
    // bar offers no way back to them: a later start brings them back as they
    // were (maximized stays maximized).
    QWidget *front = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isMinimized() || qobject_cast<QMenu *>(w))
            continue;
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
        front = w;
    }
    if (front && !QApplication::activeWindow()) {
        front->raise();
        front->activateWindow();
    }
}

namespace {

// From so many pages at once, their opening shows its progress.
constexpr qsizetype kProgressFromPages = 5;
// How often a long opening lets the events run.
constexpr qint64 kEventsEveryMs = 300;

} // namespace

void SKTAppDelegate::openHandedOverAll(const QList<QByteArray> &arguments,
                                       const std::function<void(const QByteArray &, bool)> &opened)
{
    showHiddenWindows();
    // Pages draw in the bundle's fonts.
    DataCentre::ensureFontData();
    const bool outermost = !m_heldAlerts;
    if (outermost)
        m_heldAlerts.emplace();
    // Many pages at once show how far the opening is.
    qsizetype pages = 0;
    for (const QByteArray &argument : arguments)
        pages += argument.isEmpty() ? 0 : 1;
    // A finished run keeps its window hidden; only one still shown is another
    // run's progress.
    const ProgressIndicatorWindowController *running = ProgressIndicatorWindowController::current();
    const bool showsProgress = outermost && pages >= kProgressFromPages && !(running && running->isVisible());
    if (showsProgress)
        DataCentre::showProgressIndicator();
    qsizetype done = 0;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (const QByteArray &argument : arguments) {
        if (showsProgress) {
            DataCentre::updateProgressBar(
                int(done), int(pages),
                StringTables::localized(QStringLiteral("Opening %1")).arg(QFileInfo(LocalFileName::shown(argument)).fileName()));
            if (ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current())
                progress->raise();
        }
        bool ok = false;
        if (!LocalFileName::readable(argument))
            refuseOpening(StringTables::localized(QStringLiteral("The page could not be opened")),
                          unreadableNameText(argument));
        else
            ok = openHandedOver(QFile::decodeName(argument));
        if (opened)
            opened(argument, ok);
        done += argument.isEmpty() ? 0 : 1;
        // Now and then between pages the windows opened so far lay out and
        // paint, the progress shows and a later start is answered. It also
        // keeps the toolkit's queue of posted events short: every widget
        // that goes looks through it, so a queue grown over many pages would
        // make each page cost more.
        if (done < pages && sinceEvents.elapsed() >= kEventsEveryMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.start();
        }
        if (QuitRequests::ended())
            break;
    }
    if (showsProgress)
        DataCentre::dismissProgressIndicator();
    if (outermost) {
        const QList<OpeningAlert> alerts = *m_heldAlerts;
        m_heldAlerts.reset();
        for (const OpeningAlert &alert : alerts)
            runOrHoldAlert(alert);
    }
    // A window that waits for its answer (an alert, a file panel) stays in
    // front of the pages opened meanwhile: they take no input until it is
    // answered, and covered it would leave the program looking stuck.
    if (QWidget *waiting = QApplication::activeModalWidget();
        waiting && waiting->windowModality() == Qt::ApplicationModal) {
        waiting->raise();
        waiting->activateWindow();
    }
}

bool SKTAppDelegate::openHandedOver(const QString &argument)
{
    if (argument.isEmpty()) {
        applicationDidBecomeActive();
        return true;
    }
    QString path = argument;
    const QUrl url(argument);
    if (url.isLocalFile()) {
        const QByteArray name = LocalFileName::ofFileAddress(argument);
        if (!LocalFileName::readable(name)) {
            refuseOpening(StringTables::localized(QStringLiteral("The page could not be opened")),
                          unreadableNameText(name));
            return false;
        }
        path = QFile::decodeName(name);
    } else if (!url.scheme().isEmpty() && url.scheme().size() > 1) {
        // Only a cloud-storage sign-in comes back as an address.
        if (MailCommands::completeCloudSignIn(url))
            return true;
        qCInfo(lcPlatform) << "address not handled:" << url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        return false;
    }
    const QFileInfo info(path);
    if (info.isDir())
        return launchSelectedWebsite(info.absoluteFilePath(), false) != nullptr;
    if (!info.isFile()) {
        refuseOpening(StringTables::localized(QStringLiteral("The page could not be opened")),
                      QStringLiteral("%1\n%2").arg(path, StringTables::localized(QStringLiteral("No such file."))));
        return false;
    }
    if (showOpenPage(info.absoluteFilePath()))
        return true;
    if (!EditionSettings::shared().recordFieldNames.isEmpty())
        return openRecordInItsSite(info);
    SKTWindowController *window = newDocumentWindow();
    QString error;
    if (!window->openPage(info.absoluteFilePath(), &error)) {
        window->close();
        refuseOpening(StringTables::localized(QStringLiteral("The page could not be opened")),
                      QStringLiteral("%1\n%2").arg(path, error));
        return false;
    }
    window->show();
    window->raise();
    window->activateWindow();
    orderOutWelcome();
    return true;
}
