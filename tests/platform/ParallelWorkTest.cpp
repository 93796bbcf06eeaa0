// A thread made to work beside another keeps off that one's processor while
// it needs to, runs anywhere again after, and stays put where there is no
// other processor to go to.
#include <gtest/gtest.h>
#include "platform/ParallelWork.h"

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

cpu_set_t ownSet()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(set), &set), 0);
    return set;
}

struct Seen
{
    bool moved = false;
    bool besideAllowed = true;
    int ranOn = -1;
    bool restored = false;
};

// On a new thread made by this one: what moving off `beside` did there.
Seen awayOnANewThread(int beside)
{
    Seen seen;
    std::thread([&] {
        const cpu_set_t before = ownSet();
        {
            const parallelwork::AwayFromProcessor away(beside);
            seen.moved = away.moved();
            const cpu_set_t during = ownSet();
            seen.besideAllowed = beside >= 0 && CPU_ISSET(beside, &during);
            seen.ranOn = parallelwork::currentProcessor();
        }
        const cpu_set_t after = ownSet();
        seen.restored = CPU_EQUAL(&before, &after);
    }).join();
    return seen;
}

} // namespace

TEST(ParallelWork, AThreadMadeBesideAnotherRunsOffItsProcessorUntilItIsDone)
{
    ASSERT_GE(parallelwork::usableCores(), 2) << "the checks need two processors to run on";
    const int here = parallelwork::currentProcessor();
    ASSERT_GE(here, 0);
    const Seen seen = awayOnANewThread(here);
    EXPECT_TRUE(seen.moved);
    EXPECT_FALSE(seen.besideAllowed);
    EXPECT_NE(seen.ranOn, here) << "moved at once, not at the scheduler's next look";
    EXPECT_TRUE(seen.restored);
}

TEST(ParallelWork, WithOneProcessorOrNoneKnownTheThreadStaysAsItWas)
{
    const int here = parallelwork::currentProcessor();
    ASSERT_GE(here, 0);
    const cpu_set_t all = ownSet();
    // A processor this process may not use is none to keep off.
    int notAllowed = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && notAllowed < 0; ++cpu)
        if (!CPU_ISSET(cpu, &all))
            notAllowed = cpu;
    for (const int beside : {-1, CPU_SETSIZE, notAllowed}) {
        const Seen seen = awayOnANewThread(beside);
        EXPECT_FALSE(seen.moved) << beside;
        EXPECT_TRUE(seen.restored) << beside;
    }
    // Pinned to one processor, as a run given one core: nowhere to go.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(here, &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(one), &one), 0);
    const Seen seen = awayOnANewThread(here);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(all), &all), 0);
    EXPECT_FALSE(seen.moved);
    EXPECT_EQ(seen.ranOn, here);
    EXPECT_TRUE(seen.restored);
}
