/*
 * Keeps evaluated bone matrices in hash buckets of singly linked entries. Entries come from a free
 * list that take refills a block at a time and give returns them to, while each matrix array is
 * allocated by store and freed with its entry's use. Nothing expires by age, so entries stay until
 * forget or the destructor.
 */
#include "render/rnd_pose_cache.h"

#include <cmath>

PoseCache* rnd_pose_cache = nullptr;

PoseCache::~PoseCache() {
    for (PoseCacheEntry*& first : buckets) {
        // Only the matrices are freed here; the entries live in the blocks, so next stays readable
        // until those go below.
        for (PoseCacheEntry* entry = first; entry != nullptr; entry = entry->next) {
            delete[] entry->matrices;
        }
        first = nullptr;
    }
    for (int i = 0; i < blockCount; ++i) {
        delete[] blocks[i];
    }
    delete[] blocks;
}

PoseCacheEntry* PoseCache::take() {
    if (freeEntries == nullptr) {
        PoseCacheEntry** grown = new PoseCacheEntry*[blockCount + 1];
        for (int i = 0; i < blockCount; ++i) {
            grown[i] = blocks[i];
        }
        delete[] blocks;
        blocks = grown;
        PoseCacheEntry* block = new PoseCacheEntry[kBlock];
        blocks[blockCount++] = block;
        // Pushing from the last entry down makes take hand the block out from index 0 upwards.
        for (int i = kBlock - 1; i >= 0; --i) {
            block[i] = {};
            block[i].next = freeEntries;
            freeEntries = &block[i];
        }
    }
    PoseCacheEntry* entry = freeEntries;
    freeEntries = entry->next;
    return entry;
}

void PoseCache::give(PoseCacheEntry* entry) {
    delete[] entry->matrices;
    *entry = {};
    entry->next = freeEntries;
    freeEntries = entry;
}

const Matrix4* PoseCache::find(std::uint32_t id, const Skeleton* skeleton, float t) {
    ++lookups;
    for (PoseCacheEntry* entry = buckets[id & (kBuckets - 1)]; entry != nullptr;
         entry = entry->next) {
        // Ids 1 and 1025 share bucket 1, so the full id is compared. The newest match wins, not
        // the nearest in time.
        if (entry->id == id && entry->skeleton == skeleton && std::fabs(entry->t - t) < kWindow) {
            ++hits;
            return entry->matrices;
        }
    }
    return nullptr;
}

Matrix4* PoseCache::store(std::uint32_t id, const Skeleton* skeleton, float t, int count) {
    if (count <= 0) {
        return nullptr;
    }
    PoseCacheEntry* entry = take();
    entry->matrices = new Matrix4[count];
    entry->id = id;
    entry->skeleton = skeleton;
    entry->t = t;
    entry->count = count;
    PoseCacheEntry*& first = buckets[id & (kBuckets - 1)];
    entry->next = first;
    first = entry;
    ++stored;
    ++live;
    return entry->matrices;
}

void PoseCache::forget(const Skeleton* skeleton) {
    for (PoseCacheEntry*& first : buckets) {
        PoseCacheEntry** link = &first;
        while (PoseCacheEntry* entry = *link) {
            if (entry->skeleton == skeleton) {
                *link = entry->next;
                // The entry is unlinked first because give overwrites its next.
                give(entry);
                --live;
            } else {
                link = &entry->next;
            }
        }
    }
}
