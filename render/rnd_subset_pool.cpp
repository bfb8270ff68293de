/*
 * Hands out MeshSubset objects from blocks of 1024. A take reuses the head of the free list, or
 * else the next slot that was never used, adding a block when every slot has been handed out. A
 * give frees the subset's arrays and puts it on the free list. All of this shares one unlocked
 * pool object, so takes and gives must not overlap.
 */
#include "render/MeshSubset.h"

#include <new>

namespace {

constexpr int RND_SUBSET_BLOCK = 1024;

// The pool: blocks of subsets, the slots handed out so far and the free list.
// Constant-initialised, so it is ready before any static constructor runs;
// the blocks are made on first use and kept for the process's life.
struct SubsetPool {
    MeshSubset** blocks = nullptr;
    int blockCount = 0;
    int capacity = 0;
    int handedOut = 0;
    int freeCount = 0;
    MeshSubset* freeList = nullptr;
};

constinit SubsetPool pool;

bool add_block() {
    // Both allocations come before any change to the pool, so a failure leaves it as it was. Only
    // the table of block pointers is copied: the subsets never move, and pointers to them stay
    // good.
    auto** grown = new (std::nothrow) MeshSubset*[pool.blockCount + 1];
    if (grown == nullptr) {
        return false;
    }
    auto* block = new (std::nothrow) MeshSubset[RND_SUBSET_BLOCK];
    if (block == nullptr) {
        delete[] grown;
        return false;
    }
    for (int n = 0; n < pool.blockCount; ++n) {
        grown[n] = pool.blocks[n];
    }
    grown[pool.blockCount] = block;
    delete[] pool.blocks;
    pool.blocks = grown;
    ++pool.blockCount;
    pool.capacity += RND_SUBSET_BLOCK;
    return true;
}

} // namespace

MeshSubset* rnd_take_subset() {
    MeshSubset* subset = pool.freeList;
    if (subset != nullptr) {
        pool.freeList = subset->nextFree;
        --pool.freeCount;
    } else {
        if (pool.handedOut == pool.capacity && !add_block()) {
            return nullptr;
        }
        // Slots are numbered across the blocks: slot 2050 is entry 2 of block 2.
        subset = &pool.blocks[pool.handedOut / RND_SUBSET_BLOCK][pool.handedOut % RND_SUBSET_BLOCK];
        ++pool.handedOut;
    }
    // A reused subset still holds values from its last use, so both paths are reset here.
    subset->owner = nullptr;
    subset->vertices = nullptr;
    subset->indices = nullptr;
    subset->tag = 0;
    subset->firstVertex = -1;
    subset->firstIndex = -1;
    subset->vertexCount = 0;
    subset->indexCount = 0;
    subset->nextFree = nullptr;
    return subset;
}

void rnd_give_subset(MeshSubset* subset) {
    subset->unlink();
    delete[] subset->vertices;
    delete[] subset->indices;
    subset->vertices = nullptr;
    subset->indices = nullptr;
    subset->owner = nullptr;
    subset->nextFree = pool.freeList;
    pool.freeList = subset;
    ++pool.freeCount;
}

int rnd_subset_pool_used() {
    // Counts the slots ever handed out, including those now on the free list. The subsets in use
    // are this less rnd_subset_pool_free().
    return pool.handedOut;
}

int rnd_subset_pool_free() {
    return pool.freeCount;
}
