#pragma once
// A long step of a save (writing hundreds of photos' files) or of a page
// read (unpacking them) run on the pool while the main thread's window
// keeps its paints and timers (not the user's input, which waits for the
// step); past a moment it shows the shared progress window. Off the main
// thread, the step runs where it is called. A read's step counts as a
// save below: what must wait for a save waits for it too.
#include <QString>

#include <functional>

namespace savewhileeventsturn {

// One save: the progress window its long steps show stays up from the first
// that takes more than a moment to the end of the save, and is hidden then
// (a window shown and deleted within a few turns of the loop takes Qt's
// activation handling down).
class SaveProgress
{
public:
    SaveProgress();
    ~SaveProgress();
    SaveProgress(const SaveProgress &) = delete;
    SaveProgress &operator=(const SaveProgress &) = delete;
};

// A save runs on the main thread now: its loop turns the window's events,
// so a focus change there must not start a second save of the page.
bool saveRunning();

// A command from outside the user's input (a script, a later start) that
// would change, save or close a page waits while a save runs: it would meet
// a half-written document. True while one must wait: a save runs, or
// commands that waited are still to run (they keep their order).
bool commandsWait();
// Runs `command` once no save runs, after every command queued before it,
// in a later turn of the main thread's loop.
void afterSaves(std::function<void()> command);

// `count` pieces of work, `work(i)` each, on at most `workers` pool threads;
// false once one fails (the others not started yet are left). The progress
// counts the pieces done.
bool runEach(int count, int workers, const std::function<bool(int)> &work, const QString &detail);

} // namespace savewhileeventsturn
