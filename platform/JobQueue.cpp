#include "platform/JobQueue.h"

#include "platform/sys_clock.h"
#include "platform/sys_memory.h"

#include <cstring>

namespace {

constinit std::atomic<JobQueue*> job_queue{nullptr};
constinit std::atomic<bool> job_queue_shut_down{false};

} // namespace

JobQueue::JobQueue() {
    entries = static_cast<Entry*>(sys_alloc(growthStep * static_cast<int>(sizeof(Entry))));
    if (entries != nullptr) {
        capacity = growthStep;
        for (int i = 0; i < capacity; ++i) {
            entries[i] = Entry{JOB_ENTRY_FREE, nullptr};
        }
    }
}

JobQueue::~JobQueue() {
    sys_free(entries);
    worker.destroy();
}

bool JobQueue::ready() const {
    return entries != nullptr && ringLock.hasSemaphore() && wakeSignal.hasSemaphore() &&
           finishedSignal.hasSemaphore() && runLock.hasSemaphore();
}

JobQueue* JobQueue::obtain() {
    JobQueue* queue = job_queue.load();
    if (queue != nullptr) {
        return queue;
    }
    queue = new JobQueue;
    if (queue == nullptr) {
        return nullptr;
    }
    // Without its locks or its thread a queue would run nothing and lose every
    // job: the caller runs the job itself instead, and the next submission tries again.
    if (!queue->ready() || queue->worker.create() != 0 || queue->worker.start(queue) != 0) {
        delete queue;
        return nullptr;
    }
    job_queue.store(queue);
    return queue;
}

JobQueue* JobQueue::current() {
    return job_queue.load();
}

bool JobQueue::isShutDown() {
    return job_queue_shut_down.load();
}

int JobQueue::grow() {
    // The ring is full, so the read index equals the write index and the used
    // entries run from there round to it. The part from the read index to the
    // old end moves up by one growth step; the gap it leaves becomes free.
    if (capacity > 2147483647 / static_cast<int>(sizeof(Entry)) - growthStep) {
        return -1;
    }
    int grown = capacity + growthStep;
    auto* moved =
        static_cast<Entry*>(sys_realloc(entries, grown * static_cast<int>(sizeof(Entry))));
    if (moved == nullptr) {
        return -1;
    }
    std::memmove(moved + readIndex + growthStep, moved + readIndex,
                 static_cast<unsigned>(capacity - readIndex) * sizeof(Entry));
    for (int i = readIndex; i < readIndex + growthStep; ++i) {
        moved[i] = Entry{JOB_ENTRY_FREE, nullptr};
    }
    entries = moved;
    capacity = grown;
    readIndex += growthStep;
    return 0;
}

int JobQueue::push(Job* job) {
    ringLock.lock();
    if (entries[writeIndex].state != JOB_ENTRY_FREE && grow() != 0) {
        ringLock.unlock();
        return -1;
    }
    entries[writeIndex] = Entry{JOB_ENTRY_QUEUED, job};
    writeIndex = (writeIndex + 1) % capacity;
    ringLock.unlock();
    wakeSignal.unlock();
    return 0;
}

void JobQueue::workerStep() {
    if (!running.load()) {
        ringLock.lock();
        worker.requestStop();
        ringLock.unlock();
        // The thread entry goes with the queue; the thread loop ends after this
        // step without touching it.
        delete this;
        return;
    }
    ringLock.lock();
    int state = entries[readIndex].state;
    if (state == JOB_ENTRY_FREE) {
        ringLock.unlock();
        wakeSignal.lock();
        sys_sleep(1.0f);
        return;
    }
    if (state == JOB_ENTRY_QUEUED) {
        entries[readIndex].state = JOB_ENTRY_RUNNING;
        Job* job = entries[readIndex].job;
        runLock.lock();
        ringLock.unlock();
        job->run();
        runLock.unlock();
        ringLock.lock();
    }
    // Read afresh: a push during the run may have grown the ring and moved the
    // running entry, the read index with it.
    entries[readIndex] = Entry{JOB_ENTRY_FREE, nullptr};
    readIndex = (readIndex + 1) % capacity;
    finishedSignal.unlock();
    ringLock.unlock();
}

int JobQueue::cancel(Job* job, bool wait) {
    ringLock.lock();
    for (;;) {
        // Every queued run of the job is dropped, so that it cannot run again
        // once the answer is 1.
        bool isRunning = false;
        for (int i = 0; i < capacity; ++i) {
            if (entries[i].job != job) {
                continue;
            }
            if (entries[i].state == JOB_ENTRY_QUEUED) {
                entries[i] = Entry{JOB_ENTRY_CANCELLED, nullptr};
            } else if (entries[i].state == JOB_ENTRY_RUNNING) {
                isRunning = true;
            }
        }
        if (!isRunning) {
            break;
        }
        if (!wait) {
            ringLock.unlock();
            return 0;
        }
        ringLock.unlock();
        finishedSignal.lock();
        ringLock.lock();
    }
    ringLock.unlock();
    return 1;
}

void JobQueue::shutdown() {
    job_queue_shut_down.store(true);
    JobQueue* queue = job_queue.load();
    if (queue == nullptr) {
        return;
    }
    queue->ringLock.lock();
    while (queue->entries[queue->readIndex].state != JOB_ENTRY_FREE) {
        queue->ringLock.unlock();
        sys_sleep(10.0f);
        queue->ringLock.lock();
    }
    queue->runLock.lock();
    queue->running.store(false);
    queue->runLock.unlock();
    // Forgotten before the worker can delete it; the worker's deleting step
    // takes the ring lock first, so the queue lives until the unlock below.
    job_queue.store(nullptr);
    queue->wakeSignal.unlock();
    queue->ringLock.unlock();
}

bool JobQueue::busy() {
    JobQueue* queue = job_queue.load();
    if (queue == nullptr) {
        return false;
    }
    queue->ringLock.lock();
    bool result = queue->readIndex != queue->writeIndex ||
                  queue->entries[queue->writeIndex].state != JOB_ENTRY_FREE;
    queue->ringLock.unlock();
    return result;
}

int JobQueue::ringCapacity() {
    JobQueue* queue = job_queue.load();
    if (queue == nullptr) {
        return 0;
    }
    queue->ringLock.lock();
    int result = queue->capacity;
    queue->ringLock.unlock();
    return result;
}
