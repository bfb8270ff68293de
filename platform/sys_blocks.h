#pragma once

#include <cstddef>

// Per-thread free lists of small heap blocks, for records that are made and
// dropped at a high rate (the script machine's values and call frames, small
// container buffers): taking a block back from a list is far cheaper than the
// heap. Blocks are sorted by size in steps of 8 bytes up to kSysBlockMaxBytes;
// each list keeps at most kSysBlockKeep free blocks and hands further ones back
// to the heap, so a burst does not stay allocated. Larger requests go to the
// heap directly. A block may be given back on another thread than the one
// that took it; it then joins that thread's list.
//
// Builds with a sanitizer use the heap for every block, so that a block used
// after it was given back is still reported.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SYS_BLOCKS_REUSED 0
#else
#define SYS_BLOCKS_REUSED 1
#endif

constexpr std::size_t kSysBlockMaxBytes = 128;
constexpr int kSysBlockKeep = 256;

struct SysFreeBlock {
    SysFreeBlock* next;
};

struct SysBlockLists {
    SysFreeBlock* heads[kSysBlockMaxBytes / 8 + 1];
    int counts[kSysBlockMaxBytes / 8 + 1];
    // Blocks the thread has taken, from a list or from the heap: for tests of
    // code that must not allocate.
    unsigned long takes;
};

// Empty at the start of every thread; blocks a thread keeps when it ends stay
// with it.
extern constinit thread_local SysBlockLists sys_block_lists;

void* sys_block_heap_take(std::size_t bytes);
void sys_block_heap_give(void* block);

// A block of at least bytes bytes, or null when the heap cannot serve it.
inline void* sys_block_take(std::size_t bytes) {
    ++sys_block_lists.takes;
#if SYS_BLOCKS_REUSED
    if (bytes <= kSysBlockMaxBytes) {
        std::size_t size = (bytes + 7) / 8;
        if (SysFreeBlock* block = sys_block_lists.heads[size]) {
            sys_block_lists.heads[size] = block->next;
            --sys_block_lists.counts[size];
            return block;
        }
        return sys_block_heap_take(size * 8);
    }
#endif
    return sys_block_heap_take(bytes);
}

// Gives back a block that sys_block_take(bytes) handed out (null: nothing).
inline void sys_block_give(void* block, [[maybe_unused]] std::size_t bytes) {
    if (block == nullptr) {
        return;
    }
#if SYS_BLOCKS_REUSED
    if (bytes <= kSysBlockMaxBytes) {
        std::size_t size = (bytes + 7) / 8;
        if (sys_block_lists.counts[size] < kSysBlockKeep) {
            auto* free = static_cast<SysFreeBlock*>(block);
            free->next = sys_block_lists.heads[size];
            sys_block_lists.heads[size] = free;
            ++sys_block_lists.counts[size];
            return;
        }
    }
#endif
    sys_block_heap_give(block);
}
