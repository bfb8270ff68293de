#include "tests/bindings/BindingsTest.h"

#include "platform/sys_clock.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"

namespace {

using ThreadNativesTest = BindingsTest;

TEST_F(ThreadNativesTest, StartRunsRunFromTheNextTick) {
    call("makeWorker");
    Thread* thread = threadOf(natives("worker"));
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->flags & VM_THREAD_NOT_STARTED, 0u);
    call("startWorker");
    EXPECT_EQ(logged, "started\n");
    EXPECT_EQ(thread->flags & VM_THREAD_NOT_STARTED, 0u);
    tick();
    EXPECT_EQ(logged, "started\nworker ran\n");
    EXPECT_NE(thread->flags & VM_THREAD_FINISHED, 0u);
}

TEST_F(ThreadNativesTest, StopPartsTheThreadFromItsObjectAndTheSchedulerDeletesIt) {
    call("makeWorker");
    Instance* worker = natives("worker");
    int token = vm_get_int_field_at(worker, 0);
    call("startWorker");
    call("stopWorker");
    EXPECT_EQ(vm_get_int_field_at(worker, 0), 0);
    tick();
    EXPECT_EQ(logged, "started\n");
    EXPECT_EQ(sys_token_get(token, TOKEN_THREAD), nullptr);
}

std::intptr_t native_run(CallInfo* info) {
    info->machine->scriptLog().write("native run\n");
    return 0;
}

// A run that completes inside the call (a native one) leaves the thread
// nothing to interpret: it is over, and the scheduler never runs it.
TEST_F(ThreadNativesTest, ARunThatCompletesAtOnceFinishesTheThread) {
    machine->addNative("LNativeRunner;", "run", "()V", native_run);
    call("startNativeRunner");
    EXPECT_EQ(logged, "native run\n");
    Thread* thread = threadOf(natives("worker"));
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->flags & VM_THREAD_FINISHED, 0u);
    tick(2);
    EXPECT_EQ(logged, "native run\n");
}

// A "ptr" that names no machine thread (cleared, of another kind, or stale)
// leaves start and stop nothing to do.
TEST_F(ThreadNativesTest, APointerNamingNoThreadIsNoThread) {
    call("makeWorker");
    Instance* first = natives("worker");
    int stale = vm_get_int_field_at(first, 0);
    call("stopWorker");
    tick();
    ASSERT_EQ(sys_token_get(stale, TOKEN_THREAD), nullptr);
    const char kText[] = "not a thread";
    const int kRows[] = {0, sys_token_of(kText, TOKEN_TEXT), stale};
    for (int pointer : kRows) {
        SCOPED_TRACE(pointer);
        logged.clear();
        call("makeWorker");
        Instance* worker = natives("worker");
        Thread* own = threadOf(worker);
        vm_set_int_field_at(worker, 0, pointer);
        call("startWorker");
        call("stopWorker");
        tick();
        EXPECT_EQ(logged, "started\n");
        EXPECT_EQ(vm_get_int_field_at(worker, 0), pointer);
        // The worker's own thread was never reached.
        EXPECT_EQ(own->flags, static_cast<std::uint32_t>(VM_THREAD_NOT_STARTED));
    }
    sys_token_drop(kText);
}

TEST_F(ThreadNativesTest, SleepHoldsAScheduledThreadForItsMilliseconds) {
    call("startSleeper", {floatValue(500.0f)});
    double before = sys_time_ms();
    tick();
    double after = sys_time_ms();
    ASSERT_EQ(logged, "asleep\n");
    Thread* thread = threadOf(natives("worker"));
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->flags & VM_THREAD_SLEEPING, 0u);
    EXPECT_GE(thread->wakeTime, before + 500.0);
    EXPECT_LE(thread->wakeTime, after + 500.0);
    while (sys_time_ms() < before + 400.0) {
        tick();
        sys_sleep(20.0f);
    }
    EXPECT_EQ(logged, "asleep\n");
    while (sys_time_ms() <= thread->wakeTime) {
        sys_sleep(5.0f);
    }
    tick();
    EXPECT_EQ(logged, "asleep\nawake\n");
}

} // namespace

namespace {

using ThreadQueriesTest = BindingsTest;

// No thread counts as active; the priority is the machine thread's, and a
// stopped Thread object has none to read or set.
TEST_F(ThreadQueriesTest, PriorityIsTheMachineThreadsWhileItHasOne) {
    EXPECT_EQ(callOn("Systems", "isActive").integer, 0);
    Instance* worker = machine->findClass("Systems")->getStatic("worker")->getInstance();
    Thread* thread = threadOf(worker);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(callOn("Systems", "priority", {intValue(7)}).integer, 7);
    EXPECT_EQ(thread->priority, 7);
    callOn("Systems", "stopWorker");
    EXPECT_EQ(callOn("Systems", "priority", {intValue(3)}).integer, 0);
    EXPECT_EQ(thread->priority, 7);
    tick();
}

} // namespace
