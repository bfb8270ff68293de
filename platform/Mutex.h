#pragma once

// A lock over one semaphore of count 1 of 1 from the semaphore table. It is not
// an owned lock: one thread may lock it and another unlock it, which the job
// queue uses to signal between threads. It is not re-entrant (a second lock on
// the same thread waits forever). Unlocking a free mutex fails quietly and
// leaves it free. When the table has no free slot the mutex has no semaphore
// and does not lock at all. Static mutexes are safe: the table is ready before
// any static constructor runs.
class Mutex {
public:
    // A semaphore labelled with user (0: no label).
    explicit Mutex(int user = 0);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits without a time-out. 0 when taken (at once without a semaphore), -1
    // when the wait failed (the semaphore was closed meanwhile).
    int lock();
    // Gives the lock back; nothing without a semaphore or when it is free.
    void unlock();

    // Whether creation found a semaphore.
    bool hasSemaphore() const { return semaphore != 0; }
    // The semaphore slot, or -1 without one.
    int slot() const { return semaphore - 1; }

private:
    int semaphore; // slot + 1; 0 means no semaphore
};
