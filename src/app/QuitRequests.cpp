#include "app/QuitRequests.h"

#include "model/SKTDocument.h"
#include "pagefile/SaveWhileEventsTurn.h"
#include "platform/AlertWindow.h"
#include "platform/Logging.h"
#include "canvas/SKTGraphicView.h"
#include "window/SKTWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int QuitRequests::s_termPipe[2] = {-1, -1};
bool QuitRequests::s_quitting = false;
bool QuitRequests::s_waitsForSaves = false;
bool QuitRequests::s_ended = false;
bool QuitRequests::s_watchingFocus = false;
QPointer<QWindow> QuitRequests::s_lastFocused;
QPointer<QObject> QuitRequests::s_sessionEnd;

// Only writes a byte: the rest happens on the main thread's event loop.
void QuitRequests::onTerminate(int)
{
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(s_termPipe[1], &c, 1);
    errno = saved;
}

// A quit request: without unsaved changes it ends at once. With them, each
// page asks about its changes at once, over whatever is open, before any
// window closes; the answers end the program or (Cancel) keep it running
// with every window as it was. While a page already asks about its
// changes, that answer comes first.
void QuitRequests::quitWhenFree()
{
    if (s_ended)
        return;
    if (s_quitting) {
        qCInfo(lcPlatform) << "SIGTERM: the quit's questions are open; their answers decide";
        return;
    }
    // A save turns the loop while it writes: its page is still marked
    // changed, and asking now would offer the save the user already made.
    // The quit waits for it and looks again.
    // One quit waits, however many SIGTERMs come: two waiting quits would
    // each find the other queued and queue again, for ever.
    if (s_waitsForSaves)
        return;
    if (savewhileeventsturn::commandsWait()) {
        qCInfo(lcPlatform) << "SIGTERM: a save runs; the quit waits for it";
        s_waitsForSaves = true;
        savewhileeventsturn::afterSaves([] {
            s_waitsForSaves = false;
            quitWhenFree();
        });
        return;
    }
    if (!anyPageUnsaved()) {
        endNow();
        return;
    }
    if (anyCloseQuestionOpen()) {
        qCInfo(lcPlatform) << "SIGTERM: a page asks about its changes; the quit waits for the answer";
        QTimer::singleShot(200, qApp, quitWhenFree);
        return;
    }
    // An open menu goes; the questions come over what waits.
    while (QWidget *popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    s_quitting = true;
    const bool answered = askToSaveEveryPage();
    s_quitting = false;
    if (answered)
        endNow();
}

namespace {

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
    if (s_quitting)
        return false;
    s_quitting = true;
    // Every question comes before any window closes: a Cancel keeps them
    // all as they were.
    const bool answered = askToSaveEveryPage();
    if (!answered) {
        s_quitting = false;
        return false;
    }
    // Pages are saved and windows closed now: the pointer says the program
    // is busy until they are gone. The answers given stand: no window asks
    // again as it closes.
    QElapsedTimer took;
    took.start();
    QList<QPointer<SKTWindowController>> pages;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<SKTWindowController *>(w)) {
            window->setChangesAnswered(true);
            pages.append(window);
        }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::closeAllWindows();
    QApplication::restoreOverrideCursor();
    qCInfo(lcPlatform) << "windows closed for the quit in" << took.elapsed() << "ms";
    // A page window that would not close keeps the program running; the
    // next quit asks again.
    bool keptOpen = false;
    for (const QPointer<SKTWindowController> &window : std::as_const(pages))
        if (window) {
            window->setChangesAnswered(false);
            keptOpen = keptOpen || window->isVisible();
        }
    s_quitting = false;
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
    if (s_ended)
        return;
    s_ended = true;
    qCInfo(lcPlatform) << "ending now";
    // Every loop returns, the alerts' and dialogs' too, and a loop begun
    // after this returns at once.
    QCoreApplication::exit(0);
}

bool QuitRequests::ended()
{
    return s_ended;
}

bool QuitRequests::anyCloseQuestionOpen()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<SKTWindowController *>(w); window && window->closePrompt().isQuestionOpen())
            return true;
    return false;
}

bool QuitRequests::askToSaveEveryPage()
{
    // What was in front goes back there after a Cancel: an alert or a panel
    // that waits, else the window the user was in.
    QPointer<QWidget> front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    if (!front && s_lastFocused)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == s_lastFocused && w->isVisible())
                front = w;
    QList<QPointer<SKTWindowController>> windows;
    QList<const SKTDocument *> asked;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<SKTWindowController *>(w);
            window && window->isVisible() && !window->isDetached() && window->document()
            && !asked.contains(window->document())) {
            windows.append(window);
            asked.append(window->document());
        }
    for (const QPointer<SKTWindowController> &window : std::as_const(windows)) {
        // Words being typed are a change to ask about.
        if (window && window->graphicView())
            window->graphicView()->stopEditing();
        if (!window || !window->document() || !window->document()->isDocumentEdited())
            continue;
        // The question sits over the page it is about, in front.
        window->raise();
        window->activateWindow();
        const AlertWindow::Over over(window);
        if (!window->closePrompt().canCloseDocument(*window->document(), window->savePanel())) {
            qCInfo(lcPlatform) << "quit cancelled: a page was kept open";
            if (front) {
                front->raise();
                front->activateWindow();
            }
            return false;
        }
    }
    return true;
}

void QuitRequests::install()
{
    // The desktop may have made none of ours active when a quit comes.
    if (!s_watchingFocus) {
        s_watchingFocus = true;
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *window) {
            if (window)
                s_lastFocused = window;
        });
    }
    if (s_termPipe[0] < 0) {
        if (::pipe2(s_termPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            qCWarning(lcPlatform) << "SIGTERM is not taken as a quit: no pipe";
            return;
        }
        auto *notifier = new QSocketNotifier(s_termPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
            char buffer[16];
            while (::read(s_termPipe[0], buffer, sizeof buffer) > 0) {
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
        if (s_sessionEnd)
            qApp->removeEventFilter(s_sessionEnd);
        if (askToSaveEveryPage()) {
            if (!s_sessionEnd)
                s_sessionEnd = new SessionEndAfterAnswers(qApp);
            qApp->installEventFilter(s_sessionEnd);
            manager.release();
        } else {
            manager.cancel();
        }
    });
}
