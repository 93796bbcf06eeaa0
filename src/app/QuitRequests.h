#pragma once
// QuitRequests: a quit asked from outside the menus. With unsaved changes,
// SIGTERM takes the road of File > Quit: every window closes as its close
// button would, each page asking about its unsaved changes, and the user
// may keep the program running by cancelling. While an alert or a dialog
// is open, the pages' questions come over it at once and their answers end
// the program (or, cancelled, keep it running), as a logout's do. With
// nothing unsaved it ends the program at once, whatever alert or window is
// open. The desktop
// session manager's request to save before a logout asks the same
// questions; cancelling one cancels the logout, and once they are answered
// the manager's end of the session ends the program without asking again.
class QuitRequests
{
public:
    // From now on SIGTERM and the session manager's requests come here.
    // Only for the application's own process: a handled SIGTERM no longer
    // ends a process that runs no event loop.
    static void install();
    // File > Quit: closes every window; quits unless one was kept open.
    // Answers whether the program quits.
    static bool quit();
    // Asks every page with unsaved changes whether to save them, as its
    // window's close does, without closing anything. False when the user
    // cancelled.
    static bool askToSaveEveryPage();
    // Whether any page has changes that are not saved.
    static bool anyPageUnsaved();
    // Ends the program without another question: every event loop returns,
    // open alerts and windows included.
    static void endNow();
    // Whether endNow ended the program. A start that has not reached its
    // event loop yet ends when it sees this.
    static bool ended();
};
