/*
 * Drives the table of thread entries through creating, starting, waking, stopping and destroying,
 * with every entry named by its index. The table is shared by all tests of the process, so each
 * test gives back the entries it made; the first one relies on finding the table empty. Gates and
 * atomic flags hold a thread body at a known point, so that the test can act exactly while a step
 * is running. Where no such point exists, the tests poll the state or sleep.
 */
#include "platform/sys_thread.h"

#include "tests/support/ThreadFixtures.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A thread body that counts its steps; the first step waits at a gate.
struct BlockingSteps {
    Gate gate;
    std::atomic<int> steps{0};
    // Set before the wait at the gate, so once it is true the thread is known to be inside its
    // step and not merely started.
    std::atomic<bool> inFirstStep{false};

    // Static so that it can be passed as a plain function; the object comes back through the user
    // pointer and must outlive the thread.
    static void step(void* user) {
        auto* self = static_cast<BlockingSteps*>(user);
        if (self->steps.load() == 0) {
            self->inFirstStep = true;
            self->gate.wait();
        }
        // Counted at the end of the step, so the count stays 0 while the first step is held at the
        // gate.
        ++self->steps;
    }
};

} // namespace

TEST(SysThread, SeventeenthCreateFailsAndADestroyedEntryIsTakenNext) {
    for (int i = 0; i < SYS_THREAD_ENTRIES; ++i) {
        EXPECT_EQ(sys_thread_create(), i);
        EXPECT_EQ(sys_thread_state(i), SYS_THREAD_CREATED);
    }
    // With the table full, creating gives -1 instead of an index.
    EXPECT_EQ(sys_thread_create(), -1);
    sys_thread_destroy(5);
    EXPECT_EQ(sys_thread_state(5), SYS_THREAD_FREE);
    EXPECT_EQ(sys_thread_create(), 5);
    // Frees all entries at once. None of them was started, so no thread is using one at this
    // point.
    sys_thread_table_init();
    for (int i = 0; i < SYS_THREAD_ENTRIES; ++i) {
        EXPECT_EQ(sys_thread_state(i), SYS_THREAD_FREE);
    }
    EXPECT_EQ(sys_thread_state(-1), -1);
    EXPECT_EQ(sys_thread_state(SYS_THREAD_ENTRIES), -1);
}

TEST(SysThread, StopRequestedDuringAStepEndsAfterThatStep) {
    BlockingSteps body;
    int index = sys_thread_create();
    ASSERT_GE(index, 0);
    ASSERT_EQ(sys_thread_start(index, BlockingSteps::step, &body), 0);
    // Without this the stop could arrive before the first step begins, and the count of 1 below
    // would not be certain.
    ASSERT_TRUE(poll_until([&] { return body.inFirstStep.load(); }));
    EXPECT_EQ(sys_thread_state(index), SYS_THREAD_RUNNING);
    // Changes only the state; the step held at the gate isn't interrupted and has to return by
    // itself.
    sys_thread_request_stop(index);
    EXPECT_EQ(sys_thread_state(index), SYS_THREAD_STOP_REQUESTED);
    body.gate.open();
    EXPECT_TRUE(poll_until([&] { return sys_thread_state(index) == SYS_THREAD_ENDED; }));
    EXPECT_EQ(body.steps.load(), 1);
    // Reached only after the thread has ended, because body lives on this test's stack.
    sys_thread_destroy(index);
}

TEST(SysThread, StopRequestedBeforeTheThreadRunsIsKept) {
    BlockingSteps body;
    // Opened in advance, so that a step never blocks in this test.
    body.gate.open();
    int index = sys_thread_create();
    ASSERT_GE(index, 0);
    sys_thread_request_stop(index);
    ASSERT_EQ(sys_thread_start(index, BlockingSteps::step, &body), -1); // no longer "created"
    int other = sys_thread_create();
    ASSERT_EQ(sys_thread_start(other, BlockingSteps::step, &body), 0);
    // May arrive before, during or after the first step, so the test demands only that the thread
    // ends and not a number of steps.
    sys_thread_request_stop(other);
    EXPECT_TRUE(poll_until([&] { return sys_thread_state(other) == SYS_THREAD_ENDED; }));
    sys_thread_destroy(index);
    sys_thread_destroy(other);
}

TEST(SysThread, StartRefusesEntriesThatAreNotCreated) {
    BlockingSteps body;
    body.gate.open();
    EXPECT_EQ(sys_thread_start(-1, BlockingSteps::step, &body), -1);
    EXPECT_EQ(sys_thread_start(SYS_THREAD_ENTRIES, BlockingSteps::step, &body), -1);
    EXPECT_EQ(sys_thread_start(0, BlockingSteps::step, &body), -1); // free
    int index = sys_thread_create();
    // A refused start leaves the entry as it was: the next call starts the same one.
    EXPECT_EQ(sys_thread_start(index, nullptr, &body), -1);
    ASSERT_EQ(sys_thread_start(index, BlockingSteps::step, &body), 0);
    ASSERT_TRUE(poll_until([&] { return sys_thread_state(index) == SYS_THREAD_RUNNING; }));
    EXPECT_EQ(sys_thread_start(index, BlockingSteps::step, &body), -1); // running
    sys_thread_request_stop(index);
    EXPECT_TRUE(poll_until([&] { return sys_thread_state(index) == SYS_THREAD_ENDED; }));
    sys_thread_destroy(index);
}

// The wait has three results: 1 when the time ran out, 2 when it was woken, and 0 when the entry
// is free, out of range or destroyed meanwhile.
TEST(SysThread, WaitTimesOutSignalsAndFails) {
    int index = sys_thread_create();
    ASSERT_GE(index, 0);
    double start = steady_ms();
    EXPECT_EQ(sys_thread_wait(index, 50), 1);
    double took = steady_ms() - start;
    // One millisecond of slack below the 50 asked for; the upper bound is loose so that a busy
    // machine doesn't fail the test.
    EXPECT_GE(took, 49.0);
    EXPECT_LT(took, 500.0);

    // A wake with nobody waiting is kept, and the next wait takes it at once.
    sys_thread_wake(index);
    EXPECT_EQ(sys_thread_wait(index, 1000), 2);
    EXPECT_EQ(sys_thread_wait(index, 0), 1); // the signal resets itself

    std::thread waker([index] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        sys_thread_wake(index);
    });
    // The limit is far longer than the 30 ms delay, so a wake that got lost would show as a 1.
    EXPECT_EQ(sys_thread_wait(index, 10000), 2);
    waker.join();

    std::atomic<int> answer{-1};
    std::thread waiter([&] { answer = sys_thread_wait(index, 10000); });
    // Gives the waiter time to enter its wait. A destroy that came first would also give 0, but
    // without ending a wait in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sys_thread_destroy(index);
    waiter.join();
    EXPECT_EQ(answer.load(), 0); // the entry went away during the wait

    EXPECT_EQ(sys_thread_wait(index, 10), 0); // free
    EXPECT_EQ(sys_thread_wait(-1, 10), 0);
}

namespace {

// A thread that destroys its own entry in its step and then waits until the
// test has created a new thread in that entry.
struct SelfDestroyingStep {
    int index = -1;
    Gate destroyed;
    Gate recreated;
    std::atomic<int> steps{0};

    static void step(void* user) {
        auto* self = static_cast<SelfDestroyingStep*>(user);
        ++self->steps;
        sys_thread_destroy(self->index);
        self->destroyed.open();
        // Holds the old thread inside its step until the entry has a new owner, the moment when a
        // late write to the entry would do harm.
        self->recreated.wait();
    }
};

} // namespace

TEST(SysThread, AThreadNeverTouchesItsEntryAfterItWasDestroyed) {
    SelfDestroyingStep body;
    // Stored before the start, because the step reads it from the other thread.
    body.index = sys_thread_create();
    ASSERT_GE(body.index, 0);
    ASSERT_EQ(sys_thread_start(body.index, SelfDestroyingStep::step, &body), 0);
    body.destroyed.wait();
    EXPECT_EQ(sys_thread_state(body.index), SYS_THREAD_FREE);
    int again = sys_thread_create();
    EXPECT_EQ(again, body.index);
    body.recreated.open();
    // The old thread ends now; the new tenant's state must stay "created".
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // An old thread that marked its entry as ended on the way out would be seen here.
    EXPECT_EQ(sys_thread_state(again), SYS_THREAD_CREATED);
    // The old thread stopped after this step although nobody requested a stop; losing its entry
    // was enough.
    EXPECT_EQ(body.steps.load(), 1);
    sys_thread_destroy(again);
}
