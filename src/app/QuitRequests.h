#pragma once
// QuitRequests: a quit, from File > Quit, SIGTERM or the desktop session
// manager. Every page with unsaved changes asks about them first, one
// question at a time over the page it is about, at once and over whatever
// alert or dialog is open; nothing closes before the last answer, so a
// Cancel keeps every window as it was, the one in front still in front.
// Then File > Quit closes the windows and quits, SIGTERM ends the program,
// and a logout goes on: the manager's end of the session then ends the
// program without asking again. With nothing unsaved, SIGTERM ends the
// program at once, whatever alert or window is open.
#include <QPointer>

class QObject;
class QWindow;

class QuitRequests
{
public:
    // From now on SIGTERM and the session manager's requests come here.
    // Only for the application's own process: a handled SIGTERM no longer
    // ends a process that runs no event loop.
    static void install();
    // File > Quit: asks about every page's changes, then closes every
    // window and quits. Answers whether the program quits.
    static bool quit();
    // Asks every page with unsaved changes whether to save them, as its
    // window's close does, without closing anything. False when the user
    // cancelled; what was in front is in front again then.
    static bool askToSaveEveryPage();
    // Whether a page window asks about its changes now.
    static bool anyCloseQuestionOpen();
    // Whether any page has changes that are not saved.
    static bool anyPageUnsaved();
    // Ends the program without another question: every event loop returns,
    // open alerts and windows included.
    static void endNow();
    // Whether endNow ended the program. A start that has not reached its
    // event loop yet ends when it sees this.
    static bool ended();

private:
    static void onTerminate(int);
    static void quitWhenFree();

    // A quit ends the process, so these are the process's.
    // SIGTERM's handler writes a byte to [1]; the main loop reads [0]. Made by install.
    static int s_termPipe[2];
    // While a quit's questions are open (quit, SIGTERM).
    static bool s_quitting;
    // While a quit waits for the saves to end.
    static bool s_waitsForSaves;
    // Set once by endNow.
    static bool s_ended;
    // Whether install already follows the focused window.
    static bool s_watchingFocus;
    // The window the user last had in front, followed from install on.
    static QPointer<QWindow> s_lastFocused;
    // Ends the program at the session's end once the user let a logout go on.
    static QPointer<QObject> s_sessionEnd;
};
