/*
 * Checks that Mutex lets one holder in at a time by means of a semaphore, and what it does when
 * that semaphore is missing or is closed under a waiter. Locker runs lock() on a second thread and
 * reports when it returned and with what answer. A test first waits a moment to see that the
 * locker is still kept out, then unlocks and polls until it gets in. The mutex is not tied to a
 * thread: any thread may unlock it.
 */
#include "platform/Mutex.h"

#include "platform/sys_semaphore.h"
#include "tests/support/ThreadFixtures.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Constructed before main, like the system's own static locks.
Mutex static_mutex;

// Starts a thread that locks mutex; entered tells when it got in.
struct Locker {
    std::atomic<bool> entered{false};
    // 99 is neither of the answers the tests expect, 0 and -1, so a value that was never stored
    // stands out.
    std::atomic<int> answer{99};
    // Has to stay the last member: members are initialised in order of declaration, and the thread
    // uses the two atomics as soon as it starts.
    std::thread thread;

    explicit Locker(Mutex& mutex)
        : thread([this, &mutex] {
              // Stored before entered is set, so a test that has seen entered can read the answer.
              answer = mutex.lock();
              entered = true;
          }) {}
    // Joining blocks until lock() has returned, so a test has to unlock or close the semaphore
    // before a Locker goes out of scope.
    ~Locker() { thread.join(); }
};

// Gives a locker time to reach its wait; a check made sooner could find it outside merely because
// it had not started.
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

TEST(Mutex, StaticMutexGetsASemaphore) {
    EXPECT_TRUE(static_mutex.hasSemaphore());
    EXPECT_EQ(static_mutex.lock(), 0);
    static_mutex.unlock();
}

TEST(Mutex, SecondLockerBlocksUntilUnlock) {
    Mutex mutex;
    ASSERT_TRUE(mutex.hasSemaphore());
    EXPECT_EQ(sys_semaphore_count(mutex.slot()), 1);
    EXPECT_EQ(mutex.lock(), 0);
    {
        Locker second(mutex);
        settle();
        EXPECT_FALSE(second.entered.load());
        mutex.unlock();
        EXPECT_TRUE(poll_until([&] { return second.entered.load(); }));
        EXPECT_EQ(second.answer.load(), 0);
    }
    // Releases the lock that the second thread took and never gave back.
    mutex.unlock();
}

TEST(Mutex, UnlockOfAFreeMutexLeavesItFree) {
    Mutex mutex;
    mutex.unlock();
    mutex.unlock();
    // The count stays at 1 after two spare unlocks. If it rose to 3, several lockers could be
    // inside at once.
    EXPECT_EQ(sys_semaphore_count(mutex.slot()), 1);
    double start = steady_ms();
    EXPECT_EQ(mutex.lock(), 0);
    // A free mutex must not make its locker wait, so the call has to return well within 50 ms.
    EXPECT_LT(steady_ms() - start, 50.0);
    {
        Locker second(mutex); // must still be kept out
        settle();
        EXPECT_FALSE(second.entered.load());
        mutex.unlock();
        EXPECT_TRUE(poll_until([&] { return second.entered.load(); }));
    }
    mutex.unlock();
}

TEST(Mutex, UnlockOnAnotherThreadLetsAWaiterIn) {
    Mutex mutex;
    ASSERT_EQ(mutex.lock(), 0);
    Locker waiter(mutex);
    settle();
    EXPECT_FALSE(waiter.entered.load());
    std::thread([&mutex] { mutex.unlock(); }).join();
    EXPECT_TRUE(poll_until([&] { return waiter.entered.load(); }));
    EXPECT_EQ(waiter.answer.load(), 0);
}

TEST(Mutex, LockAnswersMinusOneWhenTheWaitFails) {
    Mutex mutex;
    ASSERT_EQ(mutex.lock(), 0);
    Locker waiter(mutex);
    settle();
    // Closing the semaphore ends the wait on it with a failure, which lock() passes on as -1
    // instead of blocking for good.
    sys_semaphore_close(mutex.slot());
    EXPECT_TRUE(poll_until([&] { return waiter.entered.load(); }));
    EXPECT_EQ(waiter.answer.load(), -1);
}

TEST(Mutex, WithoutASemaphoreNothingLocks) {
    std::vector<int> taken;
    // Takes semaphores until none is left. This has to come before the mutex, which asks for its
    // semaphore when it is constructed.
    for (int slot; (slot = sys_semaphore_create(1, 1, 0)) >= 0;) {
        taken.push_back(slot);
    }
    Mutex mutex;
    EXPECT_FALSE(mutex.hasSemaphore());
    EXPECT_EQ(mutex.slot(), -1);
    EXPECT_EQ(mutex.lock(), 0);
    EXPECT_EQ(mutex.lock(), 0); // at once again: there is nothing to hold
    mutex.unlock();
    // Returns the slots so that semaphores can be made again.
    for (int slot : taken) {
        sys_semaphore_close(slot);
    }
}
