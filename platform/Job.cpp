/*
 * Hands jobs to the queue's worker, or runs them on the calling thread when no queue accepts them;
 * cancelling uses an existing queue and creates none.
 */
#include "platform/Job.h"

#include "platform/JobQueue.h"

void Job::submit(Job* job) {
    if (job == nullptr) {
        return;
    }
    if (JobQueue::isShutDown()) {
        job->run();
        return;
    }
    JobQueue* queue = JobQueue::obtain();
    if (queue == nullptr || queue->push(job) != 0) {
        job->run();
    }
}

int Job::cancel(Job* job, bool wait) {
    JobQueue* queue = JobQueue::current();
    if (queue == nullptr || job == nullptr) {
        return 1;
    }
    return queue->cancel(job, wait);
}
