#pragma once

#include "platform/Job.h"
#include "platform/Mutex.h"
#include "platform/Runnable.h"
#include "platform/WorkerThread.h"

#include <atomic>

// The one queue of background jobs: a growable ring served by one worker thread
// strictly in submission order. Created on first use by Job::submit; drained and
// stopped once by the game's final shutdown, after which its own worker deletes
// it. The ring lock guards the entries and both indices; the worker keeps no
// pointer into the entries while a job runs, because a push may grow and move
// the ring meanwhile. push, cancel, shutdown and busy run on the game thread
// (push also from a job on the worker).
class JobQueue : public Runnable {
public:
    enum EntryState {
        JOB_ENTRY_FREE = 0,
        JOB_ENTRY_QUEUED = 1,
        JOB_ENTRY_RUNNING = 2,
        JOB_ENTRY_CANCELLED = 3,
    };

    // The queue, created when there is none yet; null when it cannot be made
    // (no memory, no free thread entry or semaphore slots, no thread).
    static JobQueue* obtain();
    // The queue, or null when there is none.
    static JobQueue* current();
    // Whether shutdown has run.
    static bool isShutDown();

    // Queues job behind every other. Result 0, or -1 when the ring is full and
    // cannot grow (the job is not queued).
    int push(Job* job);
    // See Job::cancel.
    int cancel(Job* job, bool wait);
    void step() override { workerStep(); }
    // One step of the worker: serves the entry at the read index, or waits for
    // a push, or deletes the queue once it has been shut down.
    void workerStep();

    // Returns after every job queued before the call has run; from then on jobs
    // run at once on the submitting thread. The worker deletes the queue in its
    // next step.
    static void shutdown();
    // Whether the queue holds a queued or running job.
    static bool busy();
    // The ring's number of entries, 0 without a queue.
    static int ringCapacity();

private:
    struct Entry {
        int state;
        Job* job;
    };

    JobQueue();
    ~JobQueue() override;
    bool ready() const;
    int grow();

    int growthStep = 1024;
    WorkerThread worker;
    Mutex ringLock;
    Mutex wakeSignal;     // released by a push, taken by the idle worker
    Mutex finishedSignal; // released after every entry served, taken by a waiting canceller
    Mutex runLock;        // held while a job runs
    std::atomic<bool> running{true};
    Entry* entries = nullptr;
    int capacity = 0;
    int readIndex = 0;
    int writeIndex = 0;
};
