#pragma once
// Independent pieces of one job, each known by its index, on several
// threads at once.
#include <QtGlobal>

#include <functional>

#include <sched.h>

namespace parallelwork {

// Cores this process may run on (a pinned run gets what it was given).
int usableCores();

// The processor the calling thread runs on now; -1 where that is unknown.
int currentProcessor();

// A thread begins on the processor of the thread that made it, and the
// scheduler moves it to an idle one only after some milliseconds (tens on a
// virtual machine): until then the two take turns on one processor. A
// thread made to work beside another for a moment, as at the start, keeps
// off that one's processor (as currentProcessor() gave it there) while this
// lives, where the process may run on others; then it may run anywhere again.
class AwayFromProcessor
{
public:
    explicit AwayFromProcessor(int processor);
    ~AwayFromProcessor();
    AwayFromProcessor(const AwayFromProcessor &) = delete;
    AwayFromProcessor &operator=(const AwayFromProcessor &) = delete;

    // Whether the thread was moved (false with one processor to run on).
    bool moved() const { return m_moved; }

private:
    bool m_moved = false;
    cpu_set_t m_allowed; // the thread's own set, as it was
};

// Calls `work` with each of 0 .. count-1 once, in rising order of start, on
// `threads` threads (the calling one among them); returns when all are done.
void forEachIndex(qsizetype count, int threads, const std::function<void(qsizetype)> &work);

} // namespace parallelwork
