#pragma once
// Long runs over a window's page (the photo collection builder), the canvas's
// clear background and the process's memory, beside the window controller.
#include <QtGlobal>

class JobWindow;

namespace windowrun {

// Whether the window's canvas skips drawing its graphics.
bool getPauseDrawGraphicsFlag(const JobWindow &window);
// Starts a run that edits the page step by step: the window goes behind the
// others, fully transparent, and its canvas stops drawing graphics.
void pauseDrawGraphicsForRun(JobWindow &window);
// Ends such a run: the window opaque and raised, drawing resumed. Safe to call
// when no run is on, so every way out of a run may call it.
void restoreDrawGraphicFlag(JobWindow &window);
// The canvas's transparent background, redrawn at once.
void setClearFlag(JobWindow &window, bool clear);
// The resident memory of the process: bytes (0 when unknown) and whole MiB.
qint64 getMemoryUsedInBytes();
qint64 getMemoryUsedInMegaBytes();

} // namespace windowrun
