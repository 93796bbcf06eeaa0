#pragma once
// Independent pieces of one job, each known by its index, on several
// threads at once.
#include <QtGlobal>

#include <functional>

namespace parallelwork {

// Cores this process may run on (a pinned run gets what it was given).
int usableCores();

// Calls `work` with each of 0 .. count-1 once, in rising order of start, on
// `threads` threads (the calling one among them); returns when all are done.
void forEachIndex(qsizetype count, int threads, const std::function<void(qsizetype)> &work);

} // namespace parallelwork
