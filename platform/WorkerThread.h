#pragma once

#include "platform/Runnable.h"

// A thread of the thread table that calls a Runnable's step over and over, at
// below-normal priority, until asked to stop. The owner creates, starts, stops
// and destroys it; destroy does not wait for the thread, which then stops
// without touching the entry again.
class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Takes a thread table entry. Result 0, or -1 when the table is full.
    int create();
    // Starts the thread on object (which must outlive it). Result 0; -1 without
    // an entry or when already started; -2 when the system refuses a thread.
    int start(Runnable* object);
    void requestStop();
    // A timed pause of the calling thread: milliseconds truncated. Result as
    // sys_thread_wait: 2 woken, 1 time-out, 0 failed.
    int wait(float milliseconds);
    // Frees the entry.
    void destroy();

    // The table entry, or -1.
    int entry() const { return index; }

    // The thread callback: one step of the object.
    static void threadStep(void* object);

private:
    int index = -1;
};
