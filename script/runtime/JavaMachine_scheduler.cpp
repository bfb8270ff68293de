// The per-frame tick and the scheduler of script threads.
#include "platform/sys_clock.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Thread.h"

namespace {

constexpr int kFinalizedPerTick = 10;
constexpr int kCreationsPerCollection = 100;
constexpr float kThreadBudget = 10.0f;

// Runs the finalizer of the first queued instance, which moves it on.
void finalize_first(JavaMachine* machine) {
    // The queue must not be empty, as the first instance is used without a test; both callers
    // check before calling.
    auto* instance = static_cast<Instance*>(machine->finalizationQueue()->first());
    if ((instance->flags & VM_INSTANCE_FINALIZED) != 0) {
        // Already run: only the move is left.
        instance->unlink();
        machine->finalizedList()->append(instance);
        return;
    }
    instance->runFinalizer();
}

// Tells whether a thread may run now, and wakes a sleeper whose time has passed by clearing its
// flag. At exactly wakeTime it still sleeps.
bool runnable(Thread* thread, int minimumPriority) {
    constexpr std::uint32_t kNotRunnable = VM_THREAD_NOT_STARTED | VM_THREAD_STOPPED |
                                           VM_THREAD_FINISHED | VM_THREAD_RUNNING |
                                           VM_THREAD_WAITING;
    if ((thread->flags & kNotRunnable) != 0 || thread->priority < minimumPriority) {
        return false;
    }
    if ((thread->flags & VM_THREAD_SLEEPING) != 0) {
        if (sys_time_ms() <= thread->wakeTime) {
            return false;
        }
        thread->flags &= ~static_cast<std::uint32_t>(VM_THREAD_SLEEPING);
    }
    return true;
}

} // namespace

// Spreads finalizers over frames: 25 queued instances need three ticks at 10 each. Collection
// waits until more than 100 creations have been counted.
int JavaMachine::tick(float slice) {
    for (int i = 0; i < kFinalizedPerTick && queued->first() != nullptr; ++i) {
        finalize_first(this);
    }
    if (created > kCreationsPerCollection) {
        created = 0;
        gc();
    }
    return runThreads(slice, 0);
}

// Runs threads in turn until the slice is used up or a full pass finds none runnable; a slice of 0
// sets no time limit. The cursor survives the call, so the next one continues where this one
// stopped. Returns 0 when there are no threads.
int JavaMachine::runThreads(float slice, int minimumPriority) {
    double start = sys_time_ms();
    // A slice of 4 gives each run a budget of 4, while 25 or 0 gives 10.
    float budget = slice > 0.0f && slice < kThreadBudget ? slice : kThreadBudget;
    bool ranSincePassStart = true;
    while (slice == 0.0f || sys_time_ms() < start + slice) {
        if (schedulerCursor == nullptr) {
            schedulerCursor = static_cast<Thread*>(threads->first());
            if (schedulerCursor == nullptr) {
                return 0;
            }
            if (!ranSincePassStart) {
                break;
            }
            ranSincePassStart = false;
        }
        Thread* thread = schedulerCursor;
        if (runnable(thread, minimumPriority)) {
            thread->run(budget);
            ranSincePassStart = true;
        }
        // The successor must be read before the delete below destroys the thread's links.
        schedulerCursor = static_cast<Thread*>(thread->next());
        if ((thread->flags & VM_THREAD_STOPPED) != 0 && (thread->flags & VM_THREAD_RUNNING) == 0) {
            delete thread;
        }
    }
    return 1;
}

// Empties the queue, but returns the number queued at the start; instances added meanwhile are
// finalized without being counted.
int JavaMachine::runFinalization() {
    int before = 0;
    for (T_ListNode* node = queued->first(); node != nullptr; node = node->next()) {
        ++before;
    }
    while (queued->first() != nullptr) {
        finalize_first(this);
    }
    return before;
}
