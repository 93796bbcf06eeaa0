#include "app/QuitRequests.h"

#include "model/SKTDocument.h"
#include "platform/Logging.h"
#include "window/SKTWindowController.h"

#include <QApplication>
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

// A quit request while a window asks the user something waits for the
// answer: closing that window would answer it for them.
void quitWhenFree()
{
    if (g_quitting)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(200, qApp, quitWhenFree);
        return;
    }
    QuitRequests::quit();
}

} // namespace

bool QuitRequests::quit()
{
    if (g_quitting)
        return false;
    g_quitting = true;
    QApplication::closeAllWindows();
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
            qCInfo(lcPlatform) << "SIGTERM: quitting as File > Quit does";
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
        if (askToSaveEveryPage())
            manager.release();
        else
            manager.cancel();
    });
}
