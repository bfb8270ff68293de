#include "script/runtime/Instance.h"

#include "script/runtime/Thread.h"
#include "script/runtime/vm_fatal.h"

int Instance::wait(Thread* thread) {
    // A temporary thread runs to completion inside one call: nothing could
    // wake it before its creator pops its result.
    if ((thread->flags & VM_THREAD_TEMPORARY) != 0) {
        return -1;
    }
    thread->wait(this);
    if (waiters == nullptr) {
        waiters = new T_Container;
    }
    waiters->push(thread);
    return waiters->count() - 1;
}

Thread* Instance::waiterAt(int position) const {
    return waiters != nullptr ? static_cast<Thread*>(waiters->get(position)) : nullptr;
}

void Instance::notify() {
    if (waiters == nullptr || waiters->count() == 0) {
        return;
    }
    static_cast<Thread*>(waiters->pop())->notify();
}

void Instance::notify(Thread* thread) {
    int count = waiterCount();
    int found = count - 1;
    while (found >= 0 && waiters->get(found) != thread) {
        --found;
    }
    if (found < 0) {
        vm_fatal("Instance::notify(Thread*): inconsistency");
        return;
    }
    // Later entries move down one place: lift them off, drop the thread's
    // entry, put them back in their order.
    T_Container later;
    while (waiters->count() > found + 1) {
        later.push(waiters->pop());
    }
    waiters->pop();
    while (later.count() > 0) {
        waiters->push(later.pop());
    }
    thread->notify();
}

void Instance::notifyAll() {
    while (waiterCount() > 0) {
        notify();
    }
}
