/*
 * Submits jobs to the one shared queue and checks which of them run, on which thread, and what
 * cancelling answers. A BlockingJob holds the worker until its gate opens, so jobs submitted
 * behind it stay queued while the test acts on them. RecordingJob notes its number and thread in a
 * JobLog, which the tests read once poll_until sees the work done. The last test starts with no
 * queue, since it uses up the resources a queue is made from.
 */
#include "platform/Job.h"

#include "platform/JobQueue.h"
#include "platform/sys_semaphore.h"
#include "platform/sys_thread.h"
#include "tests/platform/JobFixtures.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Cancelling answers 1 for a job that is not in the queue, null included, whether or not waiting
// is asked for. None of these calls makes a queue, so current() is still null at the end.
TEST(Job, CancelBeforeAnySubmissionGivesOne) {
    RecordingJob job(nullptr, 0);
    EXPECT_EQ(Job::cancel(&job, false), 1);
    EXPECT_EQ(Job::cancel(&job, true), 1);
    EXPECT_EQ(Job::cancel(nullptr, false), 1);
    Job::submit(nullptr); // ignored
    EXPECT_EQ(JobQueue::current(), nullptr);
}

TEST(Job, QueuedJobThatIsCancelledNeverRuns) {
    JobLog log;
    BlockingJob blocker;
    RecordingJob dropped(&log, 1);
    RecordingJob kept(&log, 2);
    Job::submit(&blocker);
    // Until the blocker has started it is only queued; once it runs, it keeps everything submitted
    // after it waiting.
    ASSERT_TRUE(poll_until([&] { return blocker.started.load(); }));
    Job::submit(&dropped);
    Job::submit(&kept);
    Job::submit(&dropped); // queued twice: both runs go
    // One cancel takes out both entries of the job. Submitted as 1, 2, 1, the log ends as just 2.
    EXPECT_EQ(Job::cancel(&dropped, false), 1);
    blocker.gate.open();
    EXPECT_TRUE(poll_until([] { return !JobQueue::busy(); }));
    EXPECT_EQ(log.order(), std::vector<int>{2});
}

TEST(Job, CancellingARunningJobWaitsOnlyWhenAsked) {
    BlockingJob blocker;
    Job::submit(&blocker);
    ASSERT_TRUE(poll_until([&] { return blocker.started.load(); }));
    // An answer of 0 means the job is still running; without waiting, cancel leaves it alone.
    EXPECT_EQ(Job::cancel(&blocker, false), 0);
    EXPECT_FALSE(blocker.ended.load());
    // The gate opens some 50 ms later, so the waiting cancel below has to block. Were it to return
    // early, ended would still be false in the check after it.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        blocker.gate.open();
    });
    EXPECT_EQ(Job::cancel(&blocker, true), 1);
    EXPECT_TRUE(blocker.ended.load());
    opener.join();
    EXPECT_EQ(Job::cancel(&blocker, false), 1); // no longer in the queue
}

TEST(Job, RunsOnTheWorkerThread) {
    JobLog log;
    RecordingJob job(&log, 1);
    Job::submit(&job);
    EXPECT_TRUE(poll_until([&] { return log.size() == 1; }));
    EXPECT_NE(log.lastThread(), std::this_thread::get_id());
}

// When no queue can be made the job runs at once on the caller's thread, and
// the next submission tries again.
struct ExhaustedRow {
    const char* what;
    int (*take)(); // takes one resource; negative when none is left
    // Returns one id that take handed out.
    void (*give)(int);
};

static int take_thread() {
    return sys_thread_create();
}
static void give_thread(int entry) {
    sys_thread_destroy(entry);
}
static int take_semaphore() {
    return sys_semaphore_create(1, 1, 0);
}
static void give_semaphore(int slot) {
    sys_semaphore_close(slot);
}

static const ExhaustedRow kExhaustedRows[] = {
    {"thread table full", take_thread, give_thread},
    {"semaphore table full", take_semaphore, give_semaphore},
};

TEST(Job, WithoutAQueueTheJobRunsAtOnceOnTheCaller) {
    for (const ExhaustedRow& row : kExhaustedRows) {
        // An existing queue would accept the job whatever the tables hold, so each row has to
        // start without one.
        ASSERT_EQ(JobQueue::current(), nullptr) << row.what;
        std::vector<int> taken;
        for (int id; (id = row.take()) >= 0;) {
            taken.push_back(id);
        }
        JobLog log;
        RecordingJob job(&log, 1);
        Job::submit(&job);
        // Read with no polling: the job has already run inside submit.
        EXPECT_EQ(log.size(), 1) << row.what;
        EXPECT_EQ(log.lastThread(), std::this_thread::get_id()) << row.what;
        EXPECT_EQ(JobQueue::current(), nullptr) << row.what;
        // Gives the whole table back, so that the next row runs short of its own resource only and
        // the submission after the loop can make a queue.
        for (int id : taken) {
            row.give(id);
        }
    }
    // The tables were left as they were found: a queue can now be made.
    JobLog log;
    RecordingJob job(&log, 2);
    Job::submit(&job);
    EXPECT_NE(JobQueue::current(), nullptr);
    EXPECT_TRUE(poll_until([&] { return log.size() == 1; }));
    EXPECT_NE(log.lastThread(), std::this_thread::get_id());
}
