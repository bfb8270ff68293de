#pragma once

#include "platform/Matrix4.h"

#include <cstdint>

class Skeleton;

// One evaluated pose: the bone matrices of a clip (by its animation
// resource's id) on one skeleton at a normalised clip time.
struct PoseCacheEntry {
    std::uint32_t id;
    const Skeleton* skeleton;
    float t;
    int count;         // matrices held, one a bone of the skeleton
    Matrix4* matrices; // owned
    PoseCacheEntry* next;
};

// The skinned-pose cache of the render system: instances playing one clip on
// one skeleton within 0.05 of normalised clip time share one evaluation.
// 1024 buckets by id & 0x3FF, entries from blocks of 1024 that never move.
// Entries of a skeleton go when it is released. Game thread only.
class PoseCache {
public:
    static constexpr int kBuckets = 1024;
    static constexpr int kBlock = 1024;
    static constexpr float kWindow = 0.05f;

    PoseCache() = default;
    ~PoseCache();
    PoseCache(const PoseCache&) = delete;
    PoseCache& operator=(const PoseCache&) = delete;

    // The matrices of an entry for (id, skeleton) within the window of t;
    // null when there is none.
    const Matrix4* find(std::uint32_t id, const Skeleton* skeleton, float t);
    // A new entry in front of its bucket's with room for count matrices,
    // which the caller fills; null for a count below 1.
    Matrix4* store(std::uint32_t id, const Skeleton* skeleton, float t, int count);
    // Drops every entry of the skeleton.
    void forget(const Skeleton* skeleton);

    int lookups = 0;
    int hits = 0;
    int stored = 0;
    int live = 0;

private:
    PoseCacheEntry* take();
    void give(PoseCacheEntry* entry);

    PoseCacheEntry* buckets[kBuckets] = {};
    PoseCacheEntry* freeEntries = nullptr;
    PoseCacheEntry** blocks = nullptr;
    int blockCount = 0;
};

// The render system's cache between its startup and shutdown, else null.
extern PoseCache* rnd_pose_cache;
