/*
 * Keeps pointers in one contiguous buffer that is absent at first and only grows. A push that
 * finds it full goes through pushGrowing to reserve, which picks the allocator from the byte size.
 * Later growth and the destructor derive the buffer's source again from room, so room and items
 * must change together.
 */
#include "platform/T_Container.h"

#include "platform/ErrorLog.h"
#include "platform/sys_blocks.h"
#include "platform/sys_memory.h"

#include <cstring>

namespace {

// Buffers of a few pointers (most value stacks and local lists) come from the
// small-block lists; larger ones from the heap, which can grow them in place.
bool is_small(long bytes) {
    return bytes <= static_cast<long>(kSysBlockMaxBytes);
}

} // namespace

T_Container::~T_Container() {
    long bytes = static_cast<long>(room) * static_cast<long>(sizeof(void*));
    if (is_small(bytes)) {
        sys_block_give(items, static_cast<std::size_t>(bytes));
    } else {
        sys_free(items);
    }
}

int T_Container::reserve(int n) {
    if (room >= n) {
        return 0;
    }
    // Adds n to the capacity: room 3 and n 4 give 7 slots, 56 bytes with 8-byte pointers.
    long grown = static_cast<long>(room) + n;
    long bytes = grown * static_cast<long>(sizeof(void*));
    if (bytes > 0x7FFFFFFFL) {
        return -1;
    }
    long before = static_cast<long>(room) * static_cast<long>(sizeof(void*));
    void** moved = nullptr;
    if (!is_small(bytes) && !is_small(before)) {
        moved = static_cast<void**>(sys_realloc(items, static_cast<int>(bytes)));
    } else {
        moved = is_small(bytes)
                    ? static_cast<void**>(sys_block_take(static_cast<std::size_t>(bytes)))
                    : static_cast<void**>(sys_alloc(static_cast<int>(bytes)));
        // Copy before giving back: the free list writes its link into the block's first bytes,
        // which would overwrite items[0].
        if (moved != nullptr && items != nullptr) {
            std::memcpy(moved, items, static_cast<std::size_t>(before));
            sys_block_give(items, static_cast<std::size_t>(before));
        }
    }
    if (moved == nullptr) {
        return -1;
    }
    items = moved;
    room = static_cast<int>(grown);
    return 0;
}

int T_Container::pushGrowing(void* item) {
    // The first test keeps used + 1 from overflowing.
    if (used == 0x7FFFFFFF || reserve(used + 1) != 0) {
        return -1;
    }
    items[used++] = item;
    return 0;
}

void* T_Container::underflow() {
    ErrorLog::report(-1, "!T_Container: underflow");
    return nullptr;
}
