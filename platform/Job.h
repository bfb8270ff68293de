#pragma once

// A unit of background work, run once on the job worker thread. run normally
// deletes the job at its end; the queue never deletes jobs. Jobs are submitted
// and cancelled on the game thread.
class Job {
public:
    virtual void run() = 0;
    virtual ~Job() = default;

    // Queues job for the worker; the queue is created on first use. After the
    // queue has shut down, and whenever no queue can be made or grown, the job
    // runs at once on the calling thread, so that no job is lost. Null is ignored.
    static void submit(Job* job);

    // Drops every queued run of job; when it is running, waits for its end if
    // wait is set. Result 1 when the job will not run again (also when there is
    // no queue or the job is not in it); 0 when it is running and wait is clear.
    static int cancel(Job* job, bool wait);
};
