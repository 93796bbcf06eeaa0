#pragma once
// QuitRequests: a quit asked from outside the menus takes the road of
// File > Quit. SIGTERM closes every window as its close button would, each
// page asking about its unsaved changes, and the user may keep the program
// running by cancelling. The desktop session manager's request to save
// before a logout asks the same questions; cancelling one cancels the
// logout.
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
};
