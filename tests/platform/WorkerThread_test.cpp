/*
 * Checks that a worker steps its Runnable until asked to stop, and how create, wait and destroy
 * treat its entry in the thread table.
 */
#include "platform/WorkerThread.h"

#include "platform/sys_thread.h"
#include "tests/support/ThreadFixtures.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

class CountingRunnable : public Runnable {
public:
    // Atomic because the worker counts while the test thread reads.
    std::atomic<int> steps{0};
    void step() override {
        ++steps;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
};

} // namespace

TEST(WorkerThread, StepsAgainAndAgainUntilAskedToStop) {
    CountingRunnable body;
    WorkerThread worker;
    ASSERT_EQ(worker.create(), 0);
    ASSERT_EQ(worker.start(&body), 0);
    EXPECT_TRUE(poll_until([&] { return body.steps.load() >= 5; }));
    worker.requestStop();
    // requestStop only asks; the step in progress may still finish. The count is final once the
    // thread has ended.
    EXPECT_TRUE(poll_until([&] { return sys_thread_state(worker.entry()) == SYS_THREAD_ENDED; }));
    int stopped = body.steps.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(body.steps.load(), stopped);
    // Saved first, because destroy resets the worker's entry to -1.
    int entry = worker.entry();
    worker.destroy();
    EXPECT_EQ(sys_thread_state(entry), SYS_THREAD_FREE);
    EXPECT_EQ(worker.entry(), -1);
}

TEST(WorkerThread, WaitIsATimedPauseOfTruncatedMilliseconds) {
    WorkerThread worker;
    ASSERT_EQ(worker.create(), 0);
    double start = steady_ms();
    // 30.9 is cut to 30 ms; the lower bound leaves 1 ms for clock differences.
    EXPECT_EQ(worker.wait(30.9f), 1);
    double took = steady_ms() - start;
    EXPECT_GE(took, 29.0);
    EXPECT_LT(took, 500.0);
    EXPECT_EQ(worker.wait(-5.0f), 1);
    worker.destroy();
    EXPECT_EQ(worker.wait(1.0f), 0);
}

TEST(WorkerThread, FullTableLeavesTheWorkerWithoutAnEntry) {
    for (int i = 0; i < SYS_THREAD_ENTRIES; ++i) {
        ASSERT_GE(sys_thread_create(), 0);
    }
    CountingRunnable body;
    WorkerThread worker;
    EXPECT_EQ(worker.create(), -1);
    EXPECT_EQ(worker.start(&body), -1);
    worker.requestStop();
    worker.destroy();
    // The entries made above were not kept, so the whole table is reset for the tests that follow.
    sys_thread_table_init();
}
