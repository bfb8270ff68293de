#include "platform/sys_blocks.h"

#include "platform/sys_memory.h"

constinit thread_local SysBlockLists sys_block_lists = {};

void* sys_block_heap_take(std::size_t bytes) {
    // sys_alloc takes an int: a larger request fails instead of wrapping.
    return bytes > 2147483647UL ? nullptr : sys_alloc(static_cast<int>(bytes));
}

void sys_block_heap_give(void* block) {
    sys_free(block);
}
