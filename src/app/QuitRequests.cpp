#include "app/QuitRequests.h"

#include "model/SKTDocument.h"
#include "platform/Logging.h"
#include "window/SKTWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_termPipe[2] = {-1, -1};

// Only writes a byte: the rest happens on the main thread's event loop.
void onTerminate(int)
{
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_termPipe[1], &c, 1);
    errno = saved;
}

bool g_quitting = false;
bool g_ended = false;

// A quit request: without unsaved changes it ends at once. With them and
// nothing else open it closes every window, as File > Quit. While an alert
// or a dialog waits, the pages' questions come over it at once, as the
// logout's do, and the answers end the program or (Cancel) keep it
// running: closing that window would answer it for the user. While a page
// already asks about its changes, that answer comes first.
void quitWhenFree()
{
    if (g_ended)
        return;
    if (g_quitting) {
        qCInfo(lcPlatform) << "SIGTERM: the quit's questions are open; their answers decide";
        return;
    }
    if (!QuitRequests::anyPageUnsaved()) {
        QuitRequests::endNow();
        return;
    }
    if (SKTDocument::isAnyCloseQuestionOpen()) {
        qCInfo(lcPlatform) << "SIGTERM: a page asks about its changes; the quit waits for the answer";
        QTimer::singleShot(200, qApp, quitWhenFree);
        return;
    }
    if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
        QuitRequests::quit();
        return;
    }
    // An open menu goes; the questions come over what waits.
    while (QWidget *popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    g_quitting = true;
    const QPointer<QWidget> waiting = QApplication::activeModalWidget();
    const bool answered = QuitRequests::askToSaveEveryPage();
    g_quitting = false;
    if (!answered) {
        qCInfo(lcPlatform) << "quit cancelled: a page was kept open";
        // The page came to the front for its question; what waits goes back
        // above it, where the user left it.
        if (waiting) {
            waiting->raise();
            waiting->activateWindow();
        }
        return;
    }
    QuitRequests::endNow();
}

// The session manager's end of the session reaches the application as a
// quit event, which would close every window and ask again about the
// changes the user chose not to save. In place while the user has answered
// the manager's questions and let the logout go on.
class SessionEndAfterAnswers : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit) {
            qCInfo(lcPlatform) << "the session ends: quitting with the answers given";
            QuitRequests::endNow();
            return true;
        }
        return false;
    }
};

} // namespace

bool QuitRequests::quit()
{
    if (g_quitting)
        return false;
    g_quitting = true;
    // Pages are saved and windows closed now: the pointer says the program
    // is busy until they are gone. Where a page will ask about its changes
    // the pointer stays as it is, for the answer.
    QElapsedTimer took;
    took.start();
    const bool busy = !anyPageUnsaved();
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::closeAllWindows();
    if (busy)
        QApplication::restoreOverrideCursor();
    qCInfo(lcPlatform) << "windows closed for the quit in" << took.elapsed() << "ms";
    // A page whose question was answered with Cancel keeps its window.
    bool keptOpen = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<SKTWindowController *>(w) && w->isVisible())
            keptOpen = true;
    g_quitting = false;
    if (keptOpen) {
        qCInfo(lcPlatform) << "quit cancelled: a page was kept open";
        return false;
    }
    QApplication::quit();
    return true;
}

bool QuitRequests::anyPageUnsaved()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<SKTWindowController *>(w);
            window && !window->isDetached() && window->document() && window->document()->isDocumentEdited())
            return true;
    return false;
}

void QuitRequests::endNow()
{
    if (g_ended)
        return;
    g_ended = true;
    qCInfo(lcPlatform) << "ending now";
    // Every loop returns, the alerts' and dialogs' too, and a loop begun
    // after this returns at once.
    QCoreApplication::exit(0);
}

bool QuitRequests::ended()
{
    return g_ended;
}

bool QuitRequests::askToSaveEveryPage()
{
    QList<QPointer<SKTWindowController>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<SKTWindowController *>(w); window && window->isVisible())
            windows.append(window);
    for (const QPointer<SKTWindowController> &window : std::as_const(windows)) {
        if (!window || !window->document() || !window->document()->isDocumentEdited())
            continue;
        window->raise();
        window->activateWindow();
        if (!window->document()->canCloseDocument())
            return false;
    }
    return true;
}

void QuitRequests::install()
{
    if (g_termPipe[0] < 0) {
        if (::pipe2(g_termPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            qCWarning(lcPlatform) << "SIGTERM is not taken as a quit: no pipe";
            return;
        }
        auto *notifier = new QSocketNotifier(g_termPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
            char buffer[16];
            while (::read(g_termPipe[0], buffer, sizeof buffer) > 0) {
            }
            qCInfo(lcPlatform) << "SIGTERM: quitting";
            quitWhenFree();
        });
        struct sigaction action = {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
    }
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager &manager) {
        // Without leave to ask, nothing is written that the user did not ask for.
        if (!manager.allowsInteraction())
            return;
        // A cancel keeps the interaction, which the end of the save closes
        // with the cancel: released first, the session manager would hear
        // "go on" and be asked again for the cancel.
        static QPointer<SessionEndAfterAnswers> sessionEnd;
        if (sessionEnd)
            qApp->removeEventFilter(sessionEnd);
        if (askToSaveEveryPage()) {
            if (!sessionEnd)
                sessionEnd = new SessionEndAfterAnswers(qApp);
            qApp->installEventFilter(sessionEnd);
            manager.release();
        } else {
            manager.cancel();
        }
    });
}
