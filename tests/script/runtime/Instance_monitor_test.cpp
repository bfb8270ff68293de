/*
 * Exercises the waiting list an Instance keeps as a monitor: joining it, being woken from it,
 * dropping out when stopped, and the fatal errors for misuse. The fixture shares one plain object
 * and three threads between the helper and the tests, and the tests call wait and notify directly
 * instead of running script code.
 */
#include "script/runtime/Instance.h"

#include "script/runtime/Thread.h"
#include "tests/script/script_machine.h"

namespace {

class MonitorTest : public MachineTest {
public:
    void SetUp() override {
        MachineTest::SetUp();
        monitor = machine->findClass("Object")->newInstance();
        for (Thread*& thread : threads) {
            thread = new Thread(machine, 0, 0, "THRD-CUSTOM");
        }
    }
    // Tests may leave threads waiting, so both flags are forced by hand before the delete. The
    // threads go before the base class tears down the machine they were built with.
    void TearDown() override {
        for (Thread* thread : threads) {
            thread->flags &= ~static_cast<std::uint32_t>(VM_THREAD_WAITING);
            thread->flags |= VM_THREAD_STOPPED;
            delete thread;
        }
        MachineTest::TearDown();
    }
    bool waiting(int n) const { return (threads[n]->flags & VM_THREAD_WAITING) != 0; }

    Instance* monitor = nullptr;
    Thread* threads[3] = {};
};

} // namespace

TEST_F(MonitorTest, NotifyWakesTheMostRecentWaiterFirst) {
    for (int i = 0; i < 3; ++i) {
        // wait returns the position the thread took in the list, here 0, 1 and 2, so notify below
        // starts with thread 2.
        EXPECT_EQ(monitor->wait(threads[i]), i);
        EXPECT_EQ(threads[i]->monitor, monitor);
    }
    monitor->notify();
    EXPECT_FALSE(waiting(2));
    EXPECT_TRUE(waiting(1));
    EXPECT_TRUE(waiting(0));
    monitor->notifyAll();
    EXPECT_FALSE(waiting(1));
    EXPECT_FALSE(waiting(0));
    EXPECT_EQ(monitor->waiterCount(), 0);
    monitor->notify(); // an empty monitor ignores it
}

TEST_F(MonitorTest, AStoppedWaiterLeavesTheMonitor) {
    for (Thread* thread : threads) {
        monitor->wait(thread);
    }
    threads[1]->stop();
    EXPECT_FALSE(waiting(1));
    EXPECT_NE(threads[1]->flags & VM_THREAD_STOPPED, 0u);
    ASSERT_EQ(monitor->waiterCount(), 2);
    // Removing the middle waiter closes the gap: thread 2 moves from position 1 + 1 to position 1,
    // and the two notifies then wake 2 and 0.
    EXPECT_EQ(monitor->waiterAt(0), threads[0]);
    EXPECT_EQ(monitor->waiterAt(1), threads[2]);
    monitor->notify();
    EXPECT_FALSE(waiting(2));
    monitor->notify();
    EXPECT_FALSE(waiting(0));
}

TEST_F(MonitorTest, ATemporaryThreadNeitherWaitsNorSleeps) {
    auto* temporary = new Thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
    // The refusal is reported as -1 and leaves no trace, neither a flag on the thread nor an entry
    // in the list.
    EXPECT_EQ(monitor->wait(temporary), -1);
    temporary->sleep(100.0f);
    EXPECT_EQ(temporary->flags, static_cast<std::uint32_t>(VM_THREAD_TEMPORARY));
    EXPECT_EQ(monitor->waiterCount(), 0);
    temporary->stop();
    delete temporary;
}

TEST_F(MonitorTest, InconsistentMonitorUseIsFatal) {
    monitor->wait(threads[0]);
    EXPECT_VM_FATAL(monitor->wait(threads[0]), "!Thread::wait: already waiting");
    EXPECT_VM_FATAL(threads[1]->notify(), "!Thread::notify: not waiting");
    EXPECT_VM_FATAL(monitor->notify(threads[1]), "!Instance::notify(Thread*): inconsistency");
}
