/*
 * Hands out file handles from a table that keeps files open after reading, so that opening the
 * same name again can reuse them. Closing a read handle just marks its slot idle; sys_file_open
 * takes an idle slot back by its normalised name, or evicts the one opened longest ago when no
 * slot is free. Functions that change a file call forget_file first, then the back end. The mutex
 * covers taking and releasing slots, while reads, writes and seeks run without it, so a handle
 * must not be shared between threads without care.
 */
#include "platform/sys_file.h"

#include "platform/AsyncFileReader.h"
#include "platform/Mutex.h"
#include "platform/sys_file_cache.h"
#include "platform/sys_memory.h"
#include "platform/sys_os_file.h"
#include "platform/sys_path.h"
#include "platform/sys_text.h"

namespace {

// One cache slot: a back-end index of -1 is a free slot; an open file that is
// not busy is idle and may be taken again by its name or evicted.
struct CacheSlot {
    int index = -1;
    char name[SYS_PATH_MAX + 1] = {};
    unsigned stamp = 0;
    bool busy = false;
    bool write = false;
};

// Slot 0 is never used: handle 0 means failure.
constinit CacheSlot slots[SYS_FILE_HANDLES + 1];
// Each successful open takes the next value as its slot's stamp, so the lowest stamp belongs to
// the file opened longest ago.
constinit unsigned use_counter = 0;

Mutex file_mutex;

// Does not close the back-end file, so the caller must do that first or the index is lost. The
// stamp may stay, because free slots are not compared by age.
void free_slot(CacheSlot& slot) {
    slot.index = -1;
    slot.name[0] = 0;
    slot.busy = false;
    slot.write = false;
}

// The slot of an open handle, or null.
CacheSlot* open_slot(int handle) {
    if (handle < 1 || handle > SYS_FILE_HANDLES) {
        return nullptr;
    }
    CacheSlot& slot = slots[handle];
    // An idle slot still has an open back-end file, but its handle has been given back, so it is
    // refused like a free one.
    return slot.index >= 0 && slot.busy ? &slot : nullptr;
}

int reopen(const char* name, bool write) {
    return write ? sys_os_open_write(name) : sys_os_open_read(name);
}

// Before a file changes: its queued reads are dropped (and running ones waited
// for) outside the mutex, so a completion that opens a file cannot deadlock
// with this caller; then its idle cached copies are closed.
void forget_file(const char* name) {
    char normal[SYS_PATH_MAX + 1];
    // Slots store normalised names, so a name that cannot be normalised has no cached copy to
    // close.
    if (sys_path_normalise(name, normal) != 0) {
        return;
    }
    AsyncFileReader::instance().cancelFile(normal);
    file_mutex.lock();
    // Goes through all slots because one name can occupy several: a second open while the first is
    // busy gets a slot of its own. Busy slots are left to their users.
    for (int handle = 1; handle <= SYS_FILE_HANDLES; ++handle) {
        CacheSlot& slot = slots[handle];
        if (slot.index >= 0 && !slot.busy && sys_strcmp_case(slot.name, normal, false) == 0) {
            sys_os_close(slot.index);
            free_slot(slot);
        }
    }
    file_mutex.unlock();
}

} // namespace

Mutex& sys_file_mutex() {
    return file_mutex;
}

// Resets the slots without closing back-end files and without the mutex, so it belongs before the
// first open and before other threads use the layer.
void sys_file_layer_init() {
    for (CacheSlot& slot : slots) {
        free_slot(slot);
        slot.stamp = 0;
    }
    use_counter = 0;
    sys_dir_free_all();
}

// Closes busy slots as well as idle ones, without the mutex; no other thread may still be using a
// handle.
void sys_file_layer_shutdown() {
    for (CacheSlot& slot : slots) {
        if (slot.index >= 0) {
            sys_os_close(slot.index);
        }
        free_slot(slot);
    }
    sys_dir_free_all();
}

int sys_file_exists(const char* name) {
    return sys_os_file_exists(name);
}

unsigned sys_file_stamp(const char* name) {
    return sys_os_file_stamp(name);
}

// Returns the byte count read, -1 when opening fails or -2 when memory runs out. A buffer passed
// in must hold the whole file, since its size is not known here; one allocated here belongs to the
// caller.
int sys_file_read_all(const char* name, void** buffer) {
    if (buffer == nullptr) {
        return -1;
    }
    // One open for both the size and the bytes, so a file that grows meanwhile
    // cannot overrun the buffer.
    int index = sys_os_open_read(name);
    if (index < 0) {
        return -1;
    }
    int size = sys_os_size(index);
    bool allocated = false;
    if (*buffer == nullptr) {
        *buffer = sys_alloc(size);
        if (*buffer == nullptr) {
            sys_os_close(index);
            return -2;
        }
        allocated = true;
    }
    int got = sys_os_read(index, *buffer, size);
    sys_os_close(index);
    // Only a buffer allocated by this call is freed and set back to null; the caller's own stays
    // untouched.
    if (got < 0 && allocated) {
        sys_free(*buffer);
        *buffer = nullptr;
    }
    return got;
}

int sys_file_open(const char* name, int write) {
    char normal[SYS_PATH_MAX + 1];
    if (sys_path_normalise(name, normal) != 0) {
        return 0;
    }
    bool writing = write != 0;
    file_mutex.lock();
    // One pass looks for three things: an idle slot with this name, the first free slot and the
    // oldest idle slot.
    int freeHandle = 0;
    int idleHandle = 0;
    for (int handle = 1; handle <= SYS_FILE_HANDLES; ++handle) {
        CacheSlot& slot = slots[handle];
        if (slot.index < 0) {
            // The search goes on after a free slot is found, because a later slot may hold the
            // wanted file.
            freeHandle = freeHandle == 0 ? handle : freeHandle;
            continue;
        }
        // A busy slot is passed over even when the name matches, so two users do not share one
        // file position.
        if (slot.busy) {
            continue;
        }
        if (sys_strcmp_case(slot.name, normal, false) == 0) {
            if (slot.write == writing) {
                // The last user may have left the position anywhere; a fresh handle must start at
                // 0.
                sys_os_seek(slot.index, 0);
            } else {
                // Idle slots are open for reading, since closing a write handle frees its slot.
                // This branch therefore serves a write request for a file cached for reading.
                sys_os_close(slot.index);
                slot.index = reopen(normal, writing);
                if (slot.index < 0) {
                    free_slot(slot);
                    file_mutex.unlock();
                    return 0;
                }
            }
            slot.stamp = use_counter++;
            slot.busy = true;
            slot.write = writing;
            file_mutex.unlock();
            return handle;
        }
        // Among idle slots with stamps 7, 3 and 9, the one with 3 is remembered for eviction.
        if (idleHandle == 0 || slot.stamp < slots[idleHandle].stamp) {
            idleHandle = handle;
        }
    }
    int handle = freeHandle;
    // An idle file is given up only when there is no free slot. If every slot is busy, handle
    // stays 0 and the open fails.
    if (handle == 0 && idleHandle != 0) {
        handle = idleHandle;
        sys_os_close(slots[handle].index);
        free_slot(slots[handle]);
    }
    if (handle == 0) {
        file_mutex.unlock();
        return 0;
    }
    CacheSlot& slot = slots[handle];
    int index = reopen(normal, writing);
    // The slot has not been filled yet, so it simply stays free; a file evicted for it is gone
    // from the cache all the same.
    if (index < 0) {
        file_mutex.unlock();
        return 0;
    }
    slot.index = index;
    sys_strcpy(slot.name, normal);
    slot.stamp = use_counter++;
    slot.busy = true;
    slot.write = writing;
    file_mutex.unlock();
    return handle;
}

int sys_file_open_read(const char* name) {
    return sys_file_open(name, 0);
}

// The order matters: queued reads and idle copies of the old content go first, then the file is
// saved with zero bytes, and then it is opened for writing. Handle 0 is returned if any of these
// opening steps fails.
int sys_file_open_write(const char* name) {
    char normal[SYS_PATH_MAX + 1];
    if (sys_path_normalise(name, normal) != 0) {
        // The back end reports the refused name.
        sys_os_open_write(name);
        return 0;
    }
    forget_file(normal);
    if (sys_os_file_save(normal, nullptr, 0) < 0) {
        return 0;
    }
    return sys_file_open(normal, 1);
}

void sys_file_close(int handle) {
    if (handle < 1 || handle > SYS_FILE_HANDLES) {
        return;
    }
    file_mutex.lock();
    CacheSlot& slot = slots[handle];
    if (slot.index >= 0 && slot.busy) {
        // A write handle is really closed at once, while a read handle keeps its file open for the
        // next sys_file_open. Closing an idle or free slot again changes nothing.
        if (slot.write) {
            sys_os_close(slot.index);
            free_slot(slot);
        } else {
            slot.busy = false;
        }
    }
    file_mutex.unlock();
}

int sys_file_size(int handle) {
    CacheSlot* slot = open_slot(handle);
    return slot != nullptr ? sys_os_size(slot->index) : -1;
}

int sys_file_seek(int handle, int position) {
    CacheSlot* slot = open_slot(handle);
    return slot != nullptr ? sys_os_seek(slot->index, position) : -1;
}

// Origin 0 is the start, 1 the end and 2 the current position, which differs from the C library's
// order of SEEK_CUR and SEEK_END. In a file of 100 bytes, origin 1 with offset -10 seeks to 90.
int sys_file_seek_from(int handle, int origin, int offset) {
    CacheSlot* slot = open_slot(handle);
    if (slot == nullptr) {
        return -1;
    }
    // Wider than int, so the sum cannot overflow before its range is checked: 2147483647 plus 1 is
    // refused instead of turning negative.
    long long base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = sys_os_size(slot->index);
        break;
    case 2:
        base = sys_os_tell(slot->index);
        break;
    default:
        return -1;
    }
    long long position = base + offset;
    // The base is checked on its own because a failed size or tell of -1 with offset 5 would give
    // 4, which looks valid.
    if (base < 0 || position < 0 || position > 0x7FFFFFFF) {
        return -1;
    }
    return sys_os_seek(slot->index, static_cast<int>(position));
}

int sys_file_read(int handle, void* buffer, int length) {
    CacheSlot* slot = open_slot(handle);
    return slot != nullptr ? sys_os_read(slot->index, buffer, length) : -1;
}

int sys_file_write(int handle, const void* buffer, int length) {
    CacheSlot* slot = open_slot(handle);
    return slot != nullptr ? sys_os_write(slot->index, buffer, length) : -1;
}

// Just the target is forgotten, as the source is not changed and its cached copies stay right.
int sys_file_copy(const char* source, const char* target) {
    forget_file(target);
    return sys_os_file_copy(source, target);
}

// Both names change: the source disappears and the target gets new content, so cached copies of
// either would be stale.
int sys_file_move(const char* source, const char* target) {
    forget_file(source);
    forget_file(target);
    return sys_os_file_move(source, target);
}

int sys_file_delete(const char* name) {
    forget_file(name);
    return sys_os_file_delete(name);
}

int sys_file_save(const char* name, const void* data, int length) {
    forget_file(name);
    return sys_os_file_save(name, data, length);
}

int sys_file_save_in_folder(const char* name, const void* data, int length) {
    forget_file(name);
    return sys_os_file_save_in_folder(name, data, length);
}

int sys_file_read_async(const char* name, void* buffer, int offset, int length,
                        SysReadCallback callback, void* user, int priority) {
    bool allocated = false;
    // A null buffer is replaced by one of length bytes; the offset is a place in the file and
    // needs no room in memory.
    if (buffer == nullptr) {
        buffer = sys_alloc(length);
        if (buffer == nullptr) {
            return -1;
        }
        allocated = true;
    }
    int result =
        AsyncFileReader::instance().enqueue(name, buffer, offset, length, callback, user, priority);
    // A refused request leaves the new buffer without an owner, so it is freed here. Once the
    // request is accepted, the buffer must stay alive for the reader, so this function leaves it
    // alone.
    if (result < 0 && allocated) {
        sys_free(buffer);
    }
    return result;
}
