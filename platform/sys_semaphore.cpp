#include "platform/sys_semaphore.h"

#include "platform/sys_text.h"

#include <atomic>
#include <pthread.h>

namespace {

// One counting semaphore: the count and its maximum under the slot's lock, and
// a condition the waiters sleep on. Closing advances the generation, so a waiter
// of an earlier generation knows that its semaphore is gone even when the slot
// has been taken again meanwhile.
struct SemaphoreSlot {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
    bool used = false;
    unsigned generation = 0;
    int count = 0;
    int maximum = 0;
    int holders = 0; // successful waits minus releases
    char name[48] = {};
};

constinit SemaphoreSlot slots[SYS_SEMAPHORE_SLOTS];
constinit std::atomic<bool> table_ready{false};

// Frees a used slot and wakes its waiters; the caller holds the slot's lock.
void free_slot(SemaphoreSlot& s) {
    if (!s.used) {
        return;
    }
    s.used = false;
    ++s.generation;
    s.count = 0;
    s.maximum = 0;
    s.holders = 0;
    s.name[0] = 0;
    pthread_cond_broadcast(&s.changed);
}

SemaphoreSlot* slot_at(int slot) {
    if (slot < 0 || slot >= SYS_SEMAPHORE_SLOTS) {
        return nullptr;
    }
    return &slots[slot];
}

} // namespace

void sys_semaphore_init() {
    for (SemaphoreSlot& s : slots) {
        pthread_mutex_lock(&s.lock);
        free_slot(s);
        pthread_mutex_unlock(&s.lock);
    }
    table_ready.store(true);
}

int sys_semaphore_create(int initialCount, int maximumCount, int user) {
    if (initialCount < 0 || maximumCount < 1 || initialCount > maximumCount) {
        return -2;
    }
    for (int i = 0; i < SYS_SEMAPHORE_SLOTS; ++i) {
        SemaphoreSlot& s = slots[i];
        pthread_mutex_lock(&s.lock);
        if (!s.used) {
            s.used = true;
            s.count = initialCount;
            s.maximum = maximumCount;
            s.holders = 0;
            s.name[0] = 0;
            if (user != 0) {
                sys_snprintf(s.name, sizeof(s.name), "Norl_Semaphore_%d_User_%d", i, user);
            }
            pthread_mutex_unlock(&s.lock);
            return i;
        }
        pthread_mutex_unlock(&s.lock);
    }
    return -1;
}

int sys_semaphore_close(int slot) {
    SemaphoreSlot* s = slot_at(slot);
    if (s != nullptr) {
        pthread_mutex_lock(&s->lock);
        free_slot(*s);
        pthread_mutex_unlock(&s->lock);
    }
    return 0;
}

int sys_semaphore_wait(int slot) {
    SemaphoreSlot* s = slot_at(slot);
    if (s == nullptr) {
        return -1;
    }
    pthread_mutex_lock(&s->lock);
    if (!s->used) {
        pthread_mutex_unlock(&s->lock);
        return -1;
    }
    unsigned generation = s->generation;
    while (s->generation == generation && s->count == 0) {
        pthread_cond_wait(&s->changed, &s->lock);
    }
    int result = -2;
    if (s->generation == generation) {
        --s->count;
        ++s->holders;
        result = 0;
    }
    pthread_mutex_unlock(&s->lock);
    return result;
}

int sys_semaphore_release(int slot) {
    SemaphoreSlot* s = slot_at(slot);
    if (s == nullptr) {
        return -1;
    }
    pthread_mutex_lock(&s->lock);
    int result;
    if (!s->used) {
        result = -1;
    } else if (s->count >= s->maximum) {
        result = -2;
    } else {
        ++s->count;
        --s->holders;
        pthread_cond_signal(&s->changed);
        result = 0;
    }
    pthread_mutex_unlock(&s->lock);
    return result;
}

void sys_semaphore_close_all() {
    for (int i = 0; i < SYS_SEMAPHORE_SLOTS; ++i) {
        sys_semaphore_close(i);
    }
    table_ready.store(false);
}

int sys_semaphore_count(int slot) {
    SemaphoreSlot* s = slot_at(slot);
    if (s == nullptr) {
        return -1;
    }
    pthread_mutex_lock(&s->lock);
    int count = s->used ? s->count : -1;
    pthread_mutex_unlock(&s->lock);
    return count;
}

const char* sys_semaphore_name(int slot) {
    SemaphoreSlot* s = slot_at(slot);
    if (s == nullptr) {
        return "";
    }
    // The label is written once by create and cleared by close; a caller asks
    // only about slots it owns.
    return s->name;
}
