/*
 * Wraps one thread table entry, whose index every operation passes on. The order is create, start,
 * requestStop, destroy; an index of -1 means no entry.
 */
#include "platform/WorkerThread.h"

#include "platform/sys_thread.h"

int WorkerThread::create() {
    index = sys_thread_create();
    return index >= 0 ? 0 : -1;
}

int WorkerThread::start(Runnable* object) {
    if (index < 0 || object == nullptr) {
        return -1;
    }
    return sys_thread_start(index, &WorkerThread::threadStep, object);
}

// The cast is valid because start passes exactly a Runnable pointer as the untyped argument.
void WorkerThread::threadStep(void* object) {
    static_cast<Runnable*>(object)->step();
}

void WorkerThread::requestStop() {
    sys_thread_request_stop(index);
}

int WorkerThread::wait(float milliseconds) {
    // The comparison is false for not-a-number; the cap keeps the cast defined.
    int whole = 0;
    // As a float the limit rounds to 2147483648, the first value an int cannot hold.
    if (milliseconds >= 2147483647.0f) {
        whole = 2147483647;
    } else if (milliseconds > 0.0f) {
        whole = static_cast<int>(milliseconds);
    }
    return sys_thread_wait(index, whole);
}

void WorkerThread::destroy() {
    if (index >= 0) {
        sys_thread_destroy(index);
        // Makes a repeated destroy do nothing.
        index = -1;
    }
}
