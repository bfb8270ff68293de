/*
 * Reads a whole folder search into memory and hands it out in name order. sys_dir_open runs the
 * search to its end, sorts the copy and delivers the first entry; sys_dir_next moves a cursor
 * through the copy, and sys_dir_close frees it. The slots are shared by all callers, and open and
 * close hold the file layer's mutex while they take or free one. Filling and stepping run without
 * it, so a listing must not be used by two threads at once.
 */
#include "platform/Mutex.h"
#include "platform/sys_file.h"
#include "platform/sys_file_cache.h"
#include "platform/sys_memory.h"
#include "platform/sys_os_file.h"
#include "platform/sys_path.h"
#include "platform/sys_text.h"

#include <algorithm>

namespace {

struct DirEntry {
    char name[SYS_PATH_MAX + 1];
    int isDirectory;
};

// A listing read at once when it was opened; entries null means a free slot.
struct Listing {
    DirEntry* entries = nullptr;
    int count = 0;
    int cursor = 0;
};

// Entries added per allocation step: 120 names need room for 50, then 100, then 150.
constexpr int kGrowth = 50;

constinit Listing listings[SYS_DIR_LISTINGS];

// Either output may be null when the caller does not want it; name needs room for the entry's text
// and its zero.
void deliver(const DirEntry& entry, char* name, int* isDirectory) {
    if (name != nullptr) {
        sys_strcpy(name, entry.name);
    }
    if (isDirectory != nullptr) {
        *isDirectory = entry.isDirectory;
    }
}

void free_listing(Listing& listing) {
    sys_free(listing.entries);
    listing.entries = nullptr;
    listing.count = 0;
    listing.cursor = 0;
}

bool by_name(const DirEntry& a, const DirEntry& b) {
    int order = sys_strcmp_case(a.name, b.name, true);
    // Names equal without regard to case keep a fixed order between them.
    return order != 0 ? order < 0 : sys_strcmp_case(a.name, b.name, false) < 0;
}

} // namespace

int sys_dir_open(const char* pattern, char* name, int* isDirectory) {
    DirEntry entry;
    // The search starts before a slot is taken, so a pattern that finds nothing costs no slot and
    // its negative code goes straight to the caller.
    int search = sys_os_find_first(pattern, entry.name, &entry.isDirectory);
    if (search < 0) {
        return search;
    }
    Mutex& mutex = sys_file_mutex();
    mutex.lock();
    int slot = -1;
    for (int i = 0; i < SYS_DIR_LISTINGS; ++i) {
        if (listings[i].entries == nullptr) {
            // Allocated under the mutex because a non-null entries pointer is what marks the slot
            // as taken. If the allocation fails the slot stays free and no other slot is tried.
            listings[i].entries = static_cast<DirEntry*>(sys_alloc(kGrowth * sizeof(DirEntry)));
            if (listings[i].entries != nullptr) {
                slot = i;
            }
            break;
        }
    }
    mutex.unlock();
    // Reached when all slots are in use or the allocation failed; the search is already open and
    // must be closed here.
    if (slot < 0) {
        sys_os_find_close(search);
        return -1;
    }
    // The slot is taken (entries set), so it is filled without the mutex.
    Listing& listing = listings[slot];
    int capacity = kGrowth;
    listing.count = 0;
    // Starting at 0 stores the entry that sys_os_find_first delivered before the next one is
    // fetched. The listing therefore has at least one entry, which makes entries[0] valid below.
    int more = 0;
    while (more == 0) {
        if (listing.count == capacity) {
            // The result goes to a separate pointer, so a null does not overwrite the only pointer
            // to the entries read so far.
            void* grown = sys_realloc(listing.entries,
                                      (capacity + kGrowth) * static_cast<int>(sizeof(DirEntry)));
            if (grown == nullptr) {
                break; // keeps what was listed so far
            }
            listing.entries = static_cast<DirEntry*>(grown);
            capacity += kGrowth;
        }
        listing.entries[listing.count++] = entry;
        more = sys_os_find_next(search, entry.name, &entry.isDirectory);
    }
    sys_os_find_close(search);
    std::sort(listing.entries, listing.entries + listing.count, by_name);
    deliver(listing.entries[0], name, isDirectory);
    // Entry 0 has just been delivered, so sys_dir_next continues with entry 1.
    listing.cursor = 1;
    return slot;
}

int sys_dir_next(int listing, char* name, int* isDirectory) {
    if (listing < 0 || listing >= SYS_DIR_LISTINGS) {
        return -1;
    }
    Listing& open = listings[listing];
    // A closed slot and an exhausted listing give the same -1. Running out does not free the slot;
    // that takes sys_dir_close.
    if (open.entries == nullptr || open.cursor >= open.count) {
        return -1;
    }
    deliver(open.entries[open.cursor++], name, isDirectory);
    return 0;
}

// After this the number can be given to another sys_dir_open, so the caller must not use it again.
int sys_dir_close(int listing) {
    if (listing < 0 || listing >= SYS_DIR_LISTINGS) {
        return -1;
    }
    Mutex& mutex = sys_file_mutex();
    mutex.lock();
    free_listing(listings[listing]);
    mutex.unlock();
    return 0;
}

// Frees every listing; called by the file layer's shutdown, without the mutex.
void sys_dir_free_all() {
    for (Listing& listing : listings) {
        free_listing(listing);
    }
}
