#include "platform/ParallelWork.h"

#include <atomic>
#include <thread>
#include <vector>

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

void forEachIndex(qsizetype count, int threads, const std::function<void(qsizetype)> &work)
{
    std::atomic<qsizetype> next{0};
    auto drain = [&] {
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
