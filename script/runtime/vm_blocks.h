#pragma once

#include <cstddef>
#include <new>

// The small records the machine makes and drops on every call and every
// operand (values, variables, call frames) come from per-thread free lists
// of blocks instead of the heap: a call makes about ten of them and frees
// them all before it returns. Blocks are sorted by size in steps of 8 bytes
// up to kVmBlockMaxBytes; each list keeps at most kVmBlockKeep free blocks
// and hands further ones back to the heap, so a burst of many values does not
// stay allocated. Larger requests go to the heap directly.
//
// Builds with a sanitizer use the heap for every block, so that a value used
// after it was deleted is still reported.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VM_BLOCKS_REUSED 0
#else
#define VM_BLOCKS_REUSED 1
#endif

constexpr std::size_t kVmBlockMaxBytes = 128;
constexpr int kVmBlockKeep = 256;

struct VmFreeBlock {
    VmFreeBlock* next;
};

struct VmBlockLists {
    VmFreeBlock* heads[kVmBlockMaxBytes / 8 + 1];
    int counts[kVmBlockMaxBytes / 8 + 1];
};

// Zero at start in every thread; blocks a thread keeps when it ends stay
// with it.
extern constinit thread_local VmBlockLists vm_block_lists;

// A block of at least bytes bytes, or null when the heap cannot serve it.
inline void* vm_block_take(std::size_t bytes) {
#if VM_BLOCKS_REUSED
    if (bytes <= kVmBlockMaxBytes) {
        std::size_t size = (bytes + 7) / 8;
        if (VmFreeBlock* block = vm_block_lists.heads[size]) {
            vm_block_lists.heads[size] = block->next;
            --vm_block_lists.counts[size];
            return block;
        }
        return ::operator new(size * 8, std::nothrow);
    }
#endif
    return ::operator new(bytes, std::nothrow);
}

// Gives back a block that vm_block_take(bytes) handed out (null: nothing).
inline void vm_block_give(void* block, [[maybe_unused]] std::size_t bytes) {
    if (block == nullptr) {
        return;
    }
#if VM_BLOCKS_REUSED
    if (bytes <= kVmBlockMaxBytes) {
        std::size_t size = (bytes + 7) / 8;
        if (vm_block_lists.counts[size] < kVmBlockKeep) {
            auto* free = static_cast<VmFreeBlock*>(block);
            free->next = vm_block_lists.heads[size];
            vm_block_lists.heads[size] = free;
            ++vm_block_lists.counts[size];
            return;
        }
    }
#endif
    ::operator delete(block);
}
