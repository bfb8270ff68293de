#pragma once

#include "platform/T_List.h"

#include <cstdint>

class MeshSection;

// A small piece of a mesh section's geometry: vertex records in the section's
// format and indices of the section's index size, both owned. It sits in the
// section's pending list until a build places it in a draw batch, where it
// stays until removed. Subsets come from one process-wide pool (blocks of
// 1024 that are never given back), so adding and removing small pieces
// allocates only their data. Game thread.
class MeshSubset : public T_ListNode {
public:
    MeshSection* owner = nullptr;
    std::uint8_t* vertices = nullptr; // vertexCount x the section's stride
    std::uint8_t* indices = nullptr;  // indexCount x the section's index size
    std::uint32_t tag = 0;            // the caller's own value, copied with the subset
    std::int32_t firstVertex = -1;    // inside its batch's buffers; -1 until built
    std::int32_t firstIndex = -1;
    std::int32_t vertexCount = 0;
    std::int32_t indexCount = 0;
    MeshSubset* nextFree = nullptr; // the pool's free list
};

// A subset from the pool, its fields cleared; null when no block can be added.
MeshSubset* rnd_take_subset();
// Unlinks the subset, frees its data and gives it back to the pool.
void rnd_give_subset(MeshSubset* subset);
// Index n of the subset (below its index count), widened from the owner
// section's index size; 0 for a section without indices.
std::uint32_t rnd_subset_index(const MeshSubset* subset, int n);
// The pool's figures: slots handed out so far and subsets on the free list.
int rnd_subset_pool_used();
int rnd_subset_pool_free();
