/*
 * Checks a queue whose worker thread runs submitted jobs one at a time in the order of submission.
 * The first submit creates the queue, its ring grows while jobs wait, and shutdown runs what is
 * left before it returns. From then on a submitted job runs at once on the caller's thread. The
 * queue and its shutdown flag are shared by the whole process, so each test relies on starting
 * without traces of an earlier one.
 */
#include "platform/JobQueue.h"

#include "platform/sys_semaphore.h"
#include "platform/sys_thread.h"
#include "tests/platform/JobFixtures.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Submits jobs behind a running one until the ring must grow; with warm-up jobs
// first, the used entries wrap round the ring's end when it grows, and the
// running entry itself moves.
class JobQueueGrowth : public testing::TestWithParam<int> {};

TEST_P(JobQueueGrowth, JobsSubmittedWhileTheFirstRunsAllRunInOrder) {
    JobLog log;
    const int warmUp = GetParam();
    std::vector<std::unique_ptr<RecordingJob>> jobs;
    for (int i = 0; i < warmUp; ++i) {
        jobs.push_back(std::make_unique<RecordingJob>(&log, -1));
        Job::submit(jobs.back().get());
    }
    // The log fills from inside run, before the queue is done with that job, so the test also
    // waits for idle; the blocker is then the only entry.
    ASSERT_TRUE(poll_until([&] { return log.size() == warmUp && !JobQueue::busy(); }));
    BlockingJob blocker;
    Job::submit(&blocker);
    ASSERT_TRUE(poll_until([&] { return blocker.started.load(); }));
    for (int i = 0; i < 1500; ++i) {
        jobs.push_back(std::make_unique<RecordingJob>(&log, i));
        Job::submit(jobs.back().get());
    }
    // The running job and 1500 waiting ones make 1501 entries: too many for 1024, so the ring
    // doubles once.
    EXPECT_EQ(JobQueue::ringCapacity(), 2048);
    EXPECT_TRUE(JobQueue::busy());
    blocker.gate.open();
    ASSERT_TRUE(poll_until([&] { return log.size() == warmUp + 1500; }));
    EXPECT_TRUE(poll_until([] { return !JobQueue::busy(); }));
    std::vector<int> order = log.order();
    for (int i = 0; i < 1500; ++i) {
        ASSERT_EQ(order[warmUp + i], i);
    }
    // The wait above ended as soon as the count was reached; checking again once idle catches a
    // job that ran twice.
    EXPECT_EQ(log.size(), warmUp + 1500); // each once
}

// With 0 the entries start at the ring's beginning; 1023 earlier jobs put the running one in the
// last of 1024 places.
INSTANTIATE_TEST_SUITE_P(WarmUp, JobQueueGrowth, testing::Values(0, 100, 1023));

TEST(JobQueue, BusyWhileAJobIsQueuedOrRunning) {
    EXPECT_FALSE(JobQueue::busy()); // no queue
    EXPECT_EQ(JobQueue::ringCapacity(), 0);
    BlockingJob blocker;
    Job::submit(&blocker);
    // Holds whether or not the worker has picked the job up yet.
    EXPECT_TRUE(JobQueue::busy());
    ASSERT_TRUE(poll_until([&] { return blocker.started.load(); }));
    EXPECT_TRUE(JobQueue::busy());
    blocker.gate.open();
    EXPECT_TRUE(poll_until([] { return !JobQueue::busy(); }));
    EXPECT_EQ(JobQueue::ringCapacity(), 1024);
}

TEST(JobQueue, ShutdownRunsEveryQueuedJobThenTheQueueGoes) {
    // Taken before the first submit, so that the slots the queue acquires can be told from those
    // already in use; a negative count marks a free slot.
    bool freeSlot[SYS_SEMAPHORE_SLOTS];
    for (int i = 0; i < SYS_SEMAPHORE_SLOTS; ++i) {
        freeSlot[i] = sys_semaphore_count(i) < 0;
    }
    JobLog log;
    BlockingJob blocker;
    std::vector<std::unique_ptr<RecordingJob>> jobs;
    Job::submit(&blocker);
    for (int i = 0; i < 10; ++i) {
        jobs.push_back(std::make_unique<RecordingJob>(&log, i));
        Job::submit(jobs.back().get());
    }
    // What the queue took: its worker's entry and four semaphore slots.
    int entry = -1;
    for (int i = 0; i < SYS_THREAD_ENTRIES; ++i) {
        if (sys_thread_state(i) != SYS_THREAD_FREE) {
            entry = i;
        }
    }
    std::vector<int> slots;
    for (int i = 0; i < SYS_SEMAPHORE_SLOTS; ++i) {
        if (freeSlot[i] && sys_semaphore_count(i) >= 0) {
            slots.push_back(i);
        }
    }
    ASSERT_GE(entry, 0);
    ASSERT_EQ(slots.size(), 4u);

    // shutdown waits for the blocker, so another thread has to open the gate; this one would
    // otherwise wait forever.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        blocker.gate.open();
    });
    JobQueue::shutdown();
    EXPECT_TRUE(blocker.ended.load());
    EXPECT_EQ(log.order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    opener.join();

    EXPECT_TRUE(JobQueue::isShutDown());
    EXPECT_FALSE(JobQueue::busy());
    EXPECT_EQ(JobQueue::current(), nullptr);
    RecordingJob late(&log, 10);
    Job::submit(&late);
    // No polling is needed, as submit has already run the job when it returns.
    EXPECT_EQ(log.size(), 11);
    EXPECT_EQ(log.lastThread(), std::this_thread::get_id());
    EXPECT_EQ(Job::cancel(&late, true), 1);

    // The worker deletes the queue in its next step.
    EXPECT_TRUE(poll_until([&] {
        bool gone = sys_thread_state(entry) == SYS_THREAD_FREE;
        for (int slot : slots) {
            gone = gone && sys_semaphore_count(slot) < 0;
        }
        return gone;
    }));
}

TEST(JobQueue, ShutdownWithoutAQueueOnlySetsTheFlag) {
    JobQueue::shutdown();
    EXPECT_TRUE(JobQueue::isShutDown());
    JobLog log;
    RecordingJob job(&log, 1);
    Job::submit(&job);
    EXPECT_EQ(log.lastThread(), std::this_thread::get_id());
    EXPECT_EQ(JobQueue::current(), nullptr);
}
