/*
 * Serves file reads in the background through a fixed request table shared by callers and one
 * reader thread. A slot goes from free to queued in enqueue, to running in serve, and back to free
 * once its completion has returned; a cancel takes a queued slot straight back to free. One
 * semaphore guards the request and file tables, and a second wakes the thread when there may be
 * work. Start must succeed before requests are accepted, and stop lets the thread drain the queue
 * before it ends.
 */
#include "platform/AsyncFileReader.h"

#include "platform/sys_clock.h"
#include "platform/sys_os_file.h"
#include "platform/sys_path.h"
#include "platform/sys_semaphore.h"
#include "platform/sys_text.h"

namespace {

constexpr int kFree = 0;
constexpr int kQueued = 1;
constexpr int kRunning = 2;
constexpr int kPollMs = 10;

constinit AsyncFileReader reader;

} // namespace

AsyncFileReader& AsyncFileReader::instance() {
    return reader;
}

// The result must be handed to unlock, which releases the semaphore only if this call really took
// it.
bool AsyncFileReader::lock() {
    // Retried until it succeeds; a semaphore that is gone (the reader stopped
    // from its own thread) goes on without the lock instead of spinning.
    while (true) {
        int slot = lockSlot.load();
        if (slot < 0) {
            return false;
        }
        int result = sys_semaphore_wait(slot);
        if (result == 0) {
            return true;
        }
        if (result == -1) {
            return false;
        }
    }
}

void AsyncFileReader::unlock(bool locked) {
    if (locked) {
        sys_semaphore_release(lockSlot.load());
    }
}

// The thread handle means something only once a thread was created, so threadExists is tested
// first.
bool AsyncFileReader::onReaderThread() const {
    return threadExists.load() && pthread_equal(pthread_self(), thread) != 0;
}

int AsyncFileReader::start() {
    if (running.load()) {
        return 0;
    }
    // A stop made inside a completion can leave slots queued or running, so every state is reset
    // before a new thread scans the table.
    for (Request& request : requests) {
        request.state = kFree;
    }
    for (OpenFile& file : files) {
        file.index = -1;
        file.name[0] = 0;
    }
    useCounter = 0;
    stopFlag.store(false);
    finished.store(false);
    int lockMade = sys_semaphore_create(1, 1, 0);
    if (lockMade < 0) {
        return -1;
    }
    int workMade = sys_semaphore_create(0, 1, 0);
    if (workMade < 0) {
        sys_semaphore_close(lockMade);
        return -1;
    }
    // Both slots are stored before the thread exists because serve uses them at once; a slot still
    // at -1 would make it end its loop.
    lockSlot.store(lockMade);
    workSlot.store(workMade);
    // A thread of the default (normal) priority, outside the thread table.
    if (pthread_create(&thread, nullptr, &AsyncFileReader::threadMain, this) != 0) {
        closeSemaphores();
        return -1;
    }
    threadExists.store(true);
    running.store(true);
    return 0;
}

void AsyncFileReader::stop() {
    if (!threadExists.load()) {
        return;
    }
    running.store(false);
    // The flag is set before the wake-up. In the other order the thread could wake, see no stop
    // and go back to sleep for good.
    stopFlag.store(true);
    int work = workSlot.load();
    if (work >= 0) {
        sys_semaphore_release(work);
    }
    if (onReaderThread()) {
        // The stop comes from inside a completion (an exit there): waiting for
        // this thread would wait for itself. Close what can be closed; the
        // thread never returns to its loop, or finds it ended if it does.
        bool locked = lock();
        closeFiles();
        unlock(locked);
        closeSemaphores();
        threadExists.store(false);
        // Nobody will join this thread any more, so detaching lets the system reclaim it when it
        // ends.
        pthread_detach(thread);
        return;
    }
    while (!finished.load()) {
        sys_os_sleep(kPollMs);
    }
    pthread_join(thread, nullptr);
    threadExists.store(false);
}

int AsyncFileReader::enqueue(const char* name, void* buffer, int offset, int length,
                             SysReadCallback callback, void* user, int priority) {
    if (!running.load()) {
        return -1;
    }
    char normal[SYS_PATH_MAX + 1];
    // The normalised name is what gets stored, so the cancels and the open-file lookup compare
    // names of the same form.
    if (sys_path_normalise(name, normal) != 0 || offset < 0 || length < 0 || buffer == nullptr) {
        return -1;
    }
    bool locked = lock();
    int result = -5;
    for (Request& request : requests) {
        if (request.state != kFree) {
            continue;
        }
        request.buffer = buffer;
        sys_strcpy(request.name, normal);
        request.offset = offset;
        request.length = length;
        request.user = user;
        request.priority = priority;
        request.callback = callback;
        request.state = kQueued;
        // A request for the rest of the file has length 0, so 0 also means it was queued.
        result = length;
        break;
    }
    unlock(locked);
    // The wake-up follows the queuing; given earlier, the thread could scan, find nothing and
    // sleep on while the request waits. It is also given when the table was full, which costs just
    // one more scan.
    int work = workSlot.load();
    if (work >= 0) {
        sys_semaphore_release(work);
    }
    return result;
}

int AsyncFileReader::cancelFile(const char* name) {
    if (!running.load()) {
        return -1;
    }
    char normal[SYS_PATH_MAX + 1];
    if (sys_path_normalise(name, normal) != 0) {
        return 0; // no request can have such a name
    }
    // A completion that cancels its own file must not wait for itself.
    bool waitForRunning = !onReaderThread();
    // Each pass frees queued requests again, so those added while waiting, for instance by the
    // running completion, go too.
    while (true) {
        bool locked = lock();
        bool busy = false;
        for (Request& request : requests) {
            if (request.state == kFree || !sys_path_same_ignoring_case(request.name, normal)) {
                continue;
            }
            if (request.state == kQueued) {
                request.state = kFree;
            } else if (waitForRunning) {
                busy = true;
            }
        }
        // The file is closed only when no running request may still read from its index. A
        // completion cancelling its own file can pass here because its read is already over.
        if (!busy) {
            for (OpenFile& file : files) {
                if (file.index >= 0 && sys_path_same_ignoring_case(file.name, normal)) {
                    sys_os_close(file.index);
                    file.index = -1;
                    file.name[0] = 0;
                }
            }
        }
        unlock(locked);
        if (!busy) {
            return 0;
        }
        // The sleep comes after the unlock because the reader needs the lock to mark its request
        // free.
        sys_os_sleep(kPollMs);
    }
}

int AsyncFileReader::cancelUser(void* user) {
    if (!running.load()) {
        return -1;
    }
    bool waitForRunning = !onReaderThread();
    while (true) {
        bool locked = lock();
        bool busy = false;
        for (Request& request : requests) {
            // Only the pointers are compared, so a null user matches every request queued with
            // null user data.
            if (request.state == kFree || request.user != user) {
                continue;
            }
            if (request.state == kQueued) {
                request.state = kFree;
            } else if (waitForRunning) {
                busy = true;
            }
        }
        unlock(locked);
        if (!busy) {
            return 0;
        }
        sys_os_sleep(kPollMs);
    }
}

int AsyncFileReader::openFileCount() {
    bool locked = lock();
    int count = 0;
    for (const OpenFile& file : files) {
        count += file.index >= 0 ? 1 : 0;
    }
    unlock(locked);
    return count;
}

bool AsyncFileReader::holdsFile(const char* name) {
    char normal[SYS_PATH_MAX + 1];
    if (sys_path_normalise(name, normal) != 0) {
        return false;
    }
    bool locked = lock();
    bool held = false;
    for (const OpenFile& file : files) {
        held = held || (file.index >= 0 && sys_path_same_ignoring_case(file.name, normal));
    }
    unlock(locked);
    return held;
}

void* AsyncFileReader::threadMain(void* self) {
    static_cast<AsyncFileReader*>(self)->serve();
    return nullptr;
}

// The reader's file for name, opened when needed; the caller holds the lock.
// Result: the back-end index, or -1 when the file cannot be opened.
int AsyncFileReader::openFile(const char* name) {
    OpenFile* chosen = nullptr;
    for (OpenFile& file : files) {
        if (file.index >= 0 && sys_path_same_ignoring_case(file.name, name)) {
            file.stamp = useCounter++;
            return file.index;
        }
    }
    for (OpenFile& file : files) {
        if (file.index < 0) {
            chosen = &file;
            break;
        }
    }
    // With all slots taken, the smallest stamp loses: of stamps 12, 7 and 9, the file with 7 is
    // closed. No read can be using it, since the one reader thread finishes a read before it opens
    // the next file.
    if (chosen == nullptr) {
        chosen = &files[0];
        for (OpenFile& file : files) {
            if (file.stamp < chosen->stamp) {
                chosen = &file;
            }
        }
        sys_os_close(chosen->index);
        // The slot is marked free before the open, so a failed open leaves an empty slot and not a
        // closed index.
        chosen->index = -1;
        chosen->name[0] = 0;
    }
    int index = sys_os_open_read(name);
    if (index < 0) {
        return -1;
    }
    chosen->index = index;
    sys_strcpy(chosen->name, name);
    chosen->stamp = useCounter++;
    return index;
}

void AsyncFileReader::serve() {
    while (true) {
        bool locked = lock();
        Request* chosen = nullptr;
        for (Request& request : requests) {
            // The strict comparison keeps the lowest slot among equal priorities, which is not
            // arrival order: with slots 1 and 2 queued and 0 free, a new request of the same
            // priority enters slot 0 and runs first.
            if (request.state == kQueued &&
                (chosen == nullptr || request.priority > chosen->priority)) {
                chosen = &request;
            }
        }
        if (chosen == nullptr) {
            unlock(locked);
            int work = workSlot.load();
            // The stop flag is looked at only when nothing is queued, which is how a stop still
            // serves the waiting requests. One wake-up may stand for several requests, so the
            // table is scanned until empty before the next wait.
            if (work < 0 || sys_semaphore_wait(work) != 0 || stopFlag.load()) {
                break;
            }
            continue;
        }
        // The copy lets the read go on without the lock. The slot itself stays occupied, as
        // enqueue takes only free ones.
        Request job = *chosen;
        chosen->state = kRunning;
        int index = openFile(job.name);
        unlock(locked);

        // The completion gets -2 when the file did not open, -1 for a failed seek or short read,
        // and 0 when the full length arrived.
        int result = -2;
        int length = job.length;
        if (index >= 0) {
            int size = sys_os_size(index);
            if (length == 0) {
                // The rest of the file; an offset past its end reads nothing.
                length = size - job.offset;
            }
            if (length < 0) {
                length = 0;
                result = -1;
            } else if (sys_os_seek(index, job.offset) < 0) {
                result = -1;
            } else {
                result = sys_os_read(index, job.buffer, length) == length ? 0 : -1;
            }
        }
        if (job.callback != nullptr) {
            // The lock is not held here, so a completion may itself queue or cancel requests,
            // which take the lock.
            job.callback(job.user, result, job.buffer, length);
        }
        locked = lock();
        chosen->state = kFree;
        unlock(locked);
    }
    bool locked = lock();
    closeFiles();
    unlock(locked);
    closeSemaphores();
    // Set last, so that a start following the stop cannot have its new semaphores closed by this
    // thread.
    finished.store(true);
}

void AsyncFileReader::closeFiles() {
    for (OpenFile& file : files) {
        if (file.index >= 0) {
            sys_os_close(file.index);
        }
        file.index = -1;
        file.name[0] = 0;
    }
}

void AsyncFileReader::closeSemaphores() {
    // The exchange hands each index to one caller only, so a second call finds -1 and closes
    // nothing.
    int work = workSlot.exchange(-1);
    if (work >= 0) {
        sys_semaphore_close(work);
    }
    int held = lockSlot.exchange(-1);
    if (held >= 0) {
        sys_semaphore_close(held);
    }
}
