/*
 * Splits indexed work over threads that draw from one shared atomic counter, and steers a thread
 * off a given processor by changing its affinity mask. The destructor puts back the mask that the
 * constructor read, so both must run on the same thread.
 */
#include "platform/ParallelWork.h"

#include <atomic>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace parallelwork {

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int currentProcessor()
{
    return sched_getcpu();
}

AwayFromProcessor::AwayFromProcessor(int processor)
{
    CPU_ZERO(&m_allowed);
    // A failed condition leaves m_moved false, so the destructor restores nothing. Two allowed
    // processors are needed because the mask must not be empty once one is cleared.
    if (processor < 0 || processor >= CPU_SETSIZE
        || pthread_getaffinity_np(pthread_self(), sizeof(m_allowed), &m_allowed) != 0
        || !CPU_ISSET(processor, &m_allowed) || CPU_COUNT(&m_allowed) < 2)
        return;
    cpu_set_t others = m_allowed;
    CPU_CLR(processor, &others);
    m_moved = pthread_setaffinity_np(pthread_self(), sizeof(others), &others) == 0;
}

AwayFromProcessor::~AwayFromProcessor()
{
    if (m_moved)
        pthread_setaffinity_np(pthread_self(), sizeof(m_allowed), &m_allowed);
}

void forEachIndex(qsizetype count, int threads, const std::function<void(qsizetype)> &work)
{
    std::atomic<qsizetype> next{0};
    auto drain = [&] {
        // fetch_add gives an index to one thread only; with count 3 and two threads, drawing 3 and
        // 4 ends the two loops.
        for (qsizetype k = next.fetch_add(1); k < count; k = next.fetch_add(1))
            work(k);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(drain);
    drain();
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace parallelwork
