#include "platform/sys_clock.h"

#include "tests/support/ThreadFixtures.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(SysClock, TimeNeverDecreasesAcrossCallsAndThreads) {
    sys_clock_init();
    // Each thread checks its own reads and those published by the others.
    std::atomic<double> latest{0.0};
    std::atomic<int> backwards{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            double last = 0.0;
            for (int i = 0; i < 50000; ++i) {
                double published = latest.load();
                double now = sys_time_ms();
                if (now < last || now < published) {
                    ++backwards;
                }
                last = now;
                double seen = latest.load();
                while (seen < now && !latest.compare_exchange_weak(seen, now)) {
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(backwards.load(), 0);
}

TEST(SysClock, CountsFromInitWithSubMillisecondSteps) {
    sys_clock_init();
    double first = sys_time_ms();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 100.0);
    double next = first;
    while (next == first) {
        next = sys_time_ms();
    }
    EXPECT_LT(next - first, 0.1);
}

TEST(SysClock, StopwatchGrowsAndDoesNotRestart) {
    sys_stopwatch_start(5);
    double first = sys_stopwatch_seconds(5);
    sys_os_sleep(3);
    double second = sys_stopwatch_seconds(5);
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first + 0.003);
    EXPECT_EQ(sys_stopwatch_seconds(-1), 0.0);
    EXPECT_EQ(sys_stopwatch_seconds(16), 0.0);
}

TEST(SysClock, ChannelNeverStartedReadsFromCounterZero) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    double sinceZero = static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
    EXPECT_NEAR(sys_stopwatch_seconds(11), sinceZero, 0.5);
}

struct SleepRow {
    float milliseconds;
    double atLeast; // every run sleeps at least this long
    double below;   // the quickest run stays below this
};

static const SleepRow kSleepRows[] = {
    {4.9f, 4.0, 4.9},  // truncated to 4 ms
    {0.5f, 0.0, 0.5},  // 0 ms: a yield at most
    {-3.0f, 0.0, 0.5}, // negative: returns at once
    {NAN, 0.0, 0.5},   // not a number: returns at once
    {-INFINITY, 0.0, 0.5},
};

TEST(SysClock, SleepTruncatesToWholeMilliseconds) {
    for (const SleepRow& row : kSleepRows) {
        double quickest = 1e9;
        // Many runs: a loaded machine oversleeps often, but not every time.
        for (int run = 0; run < 40; ++run) {
            double start = steady_ms();
            sys_sleep(row.milliseconds);
            double took = steady_ms() - start;
            EXPECT_GE(took, row.atLeast) << row.milliseconds;
            quickest = took < quickest ? took : quickest;
        }
        EXPECT_LT(quickest, row.below) << row.milliseconds;
    }
}

// The quick clock follows the clock within microseconds once its rate is
// measured, across anchors, and before that it is the clock itself.
TEST(SysClock, QuickClockStaysWithTheClock) {
    sys_clock_init();
    double start = sys_time_ms();
    double worst = 0.0;
    while (sys_time_ms() - start < 60.0) {
        double before = sys_time_ms();
        double quick = sys_time_ms_quick();
        double after = sys_time_ms();
        double off = quick < before ? before - quick : quick > after ? quick - after : 0.0;
        worst = off > worst ? off : worst;
    }
    // A preempted reading can be off by the preemption; the scaling error
    // alone is far below this bound.
    EXPECT_LT(worst, 0.5);
}
