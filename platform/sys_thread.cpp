#include "platform/sys_thread.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The state and the generation share one word, so the thread's "ended" store is
// a single compare-and-swap that fails once the entry has been destroyed.
struct ThreadEntry {
    std::atomic<std::uint64_t> word{0}; // generation << 32 | state
    // The wake-up event: an auto-reset flag under a lock, with the condition its
    // waiters sleep on.
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
    bool signalled = false;
    // The callback and its user data travel with the thread (ThreadStart), so
    // the thread needs nothing of the entry but its word.
};

constinit ThreadEntry entries[SYS_THREAD_ENTRIES];

std::uint64_t make_word(std::uint32_t generation, int state) {
    return (static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint32_t>(state);
}
std::uint32_t generation_of(std::uint64_t word) {
    return static_cast<std::uint32_t>(word >> 32);
}
int state_of(std::uint64_t word) {
    return static_cast<int>(word & 0xFFFFFFFFu);
}

ThreadEntry* entry_at(int index) {
    if (index < 0 || index >= SYS_THREAD_ENTRIES) {
        return nullptr;
    }
    return &entries[index];
}

// What a started thread needs; it owns this block and frees it.
struct ThreadStart {
    ThreadEntry* entry;
    std::uint32_t generation;
    SysThreadCallback callback;
    void* user;
};

// The loop of every table thread.
void* sys_thread_main(void* argument) {
    ThreadStart start = *static_cast<ThreadStart*>(argument);
    delete static_cast<ThreadStart*>(argument);
    // Below-normal priority, best effort: on Linux the nice value is per thread.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno == 0) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice + 1);
    }
    std::atomic<std::uint64_t>& word = start.entry->word;
    const std::uint64_t running = make_word(start.generation, SYS_THREAD_RUNNING);
    std::uint64_t created = make_word(start.generation, SYS_THREAD_CREATED);
    // Created becomes running; a stop requested meanwhile stays requested.
    word.compare_exchange_strong(created, running);
    while (word.load() == running) {
        start.callback(start.user);
    }
    // Ended, but only while the entry is still ours: after a destroy the
    // generation differs and the entry is left alone.
    std::uint64_t seen = word.load();
    while (generation_of(seen) == start.generation &&
           (state_of(seen) == SYS_THREAD_RUNNING || state_of(seen) == SYS_THREAD_STOP_REQUESTED)) {
        if (word.compare_exchange_weak(seen, make_word(start.generation, SYS_THREAD_ENDED))) {
            break;
        }
    }
    return nullptr;
}

} // namespace

void sys_thread_table_init() {
    for (int i = 0; i < SYS_THREAD_ENTRIES; ++i) {
        sys_thread_destroy(i);
    }
}

int sys_thread_create() {
    for (int i = 0; i < SYS_THREAD_ENTRIES; ++i) {
        ThreadEntry& e = entries[i];
        std::uint64_t seen = e.word.load();
        while (state_of(seen) == SYS_THREAD_FREE) {
            if (e.word.compare_exchange_weak(seen,
                                             make_word(generation_of(seen), SYS_THREAD_CREATED))) {
                pthread_mutex_lock(&e.lock);
                e.signalled = false;
                pthread_mutex_unlock(&e.lock);
                return i;
            }
        }
    }
    return -1;
}

int sys_thread_start(int index, SysThreadCallback callback, void* user) {
    ThreadEntry* e = entry_at(index);
    if (e == nullptr || callback == nullptr) {
        return -1;
    }
    std::uint64_t seen = e->word.load();
    if (state_of(seen) != SYS_THREAD_CREATED) {
        return -1;
    }
    auto* start = new ThreadStart{e, generation_of(seen), callback, user};
    if (start == nullptr) {
        return -2;
    }
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete start;
        return -2;
    }
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int failed = pthread_create(&thread, &attributes, sys_thread_main, start);
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
        delete start;
        return -2;
    }
    return 0;
}

void sys_thread_request_stop(int index) {
    ThreadEntry* e = entry_at(index);
    if (e == nullptr) {
        return;
    }
    std::uint64_t seen = e->word.load();
    while (state_of(seen) == SYS_THREAD_CREATED || state_of(seen) == SYS_THREAD_RUNNING) {
        if (e->word.compare_exchange_weak(
                seen, make_word(generation_of(seen), SYS_THREAD_STOP_REQUESTED))) {
            return;
        }
    }
}

int sys_thread_wait(int index, int milliseconds) {
    ThreadEntry* e = entry_at(index);
    if (e == nullptr) {
        return 0;
    }
    std::uint64_t seen = e->word.load();
    if (state_of(seen) == SYS_THREAD_FREE) {
        return 0;
    }
    std::uint32_t generation = generation_of(seen);
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    long long ms = milliseconds > 0 ? milliseconds : 0;
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&e->lock);
    int result = 1;
    for (;;) {
        // destroy changes the word before it takes the lock to wake us, so this
        // check under the lock cannot miss it.
        if (generation_of(e->word.load()) != generation) {
            result = 0;
            break;
        }
        if (e->signalled) {
            e->signalled = false;
            result = 2;
            break;
        }
        if (pthread_cond_clockwait(&e->wake, &e->lock, CLOCK_MONOTONIC, &deadline) == ETIMEDOUT) {
            if (generation_of(e->word.load()) != generation) {
                result = 0;
            } else if (e->signalled) {
                e->signalled = false;
                result = 2;
            }
            break;
        }
    }
    pthread_mutex_unlock(&e->lock);
    return result;
}

void sys_thread_wake(int index) {
    ThreadEntry* e = entry_at(index);
    if (e == nullptr || state_of(e->word.load()) == SYS_THREAD_FREE) {
        return;
    }
    pthread_mutex_lock(&e->lock);
    e->signalled = true;
    pthread_cond_signal(&e->wake);
    pthread_mutex_unlock(&e->lock);
}

void sys_thread_destroy(int index) {
    ThreadEntry* e = entry_at(index);
    if (e == nullptr) {
        return;
    }
    std::uint64_t seen = e->word.load();
    for (;;) {
        if (state_of(seen) == SYS_THREAD_FREE) {
            return;
        }
        if (e->word.compare_exchange_weak(seen,
                                          make_word(generation_of(seen) + 1, SYS_THREAD_FREE))) {
            break;
        }
    }
    pthread_mutex_lock(&e->lock);
    e->signalled = false;
    pthread_cond_broadcast(&e->wake);
    pthread_mutex_unlock(&e->lock);
}

int sys_thread_state(int index) {
    ThreadEntry* e = entry_at(index);
    if (e == nullptr) {
        return -1;
    }
    return state_of(e->word.load());
}
