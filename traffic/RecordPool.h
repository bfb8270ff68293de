#pragma once

#include <memory>
#include <new>
#include <vector>

// Records of the traffic manager (cars, obstacles, contacts, parking slots)
// in blocks of 1024 that never move and are kept until the pool dies. Freed
// records go onto a free list and are taken again first; a taken record is
// constructed afresh. Records stay constructed while they sit in the pool,
// so what a freed record holds is the freer's to release. Game thread only.
template <typename T>
class RecordPool {
public:
    static constexpr int kPerBlock = 1024;

    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // A fresh record, or null when no block can be had.
    T* take() {
        T* record = nullptr;
        if (!freeList.empty()) {
            record = freeList.back();
            freeList.pop_back();
        } else {
            if (used == int(blocks.size()) * kPerBlock) {
                T* block = new (std::nothrow) T[kPerBlock];
                if (block == nullptr) {
                    return nullptr;
                }
                blocks.emplace_back(block);
            }
            record = &blocks[used / kPerBlock][used % kPerBlock];
            ++used;
        }
        record->~T();
        new (record) T();
        return record;
    }
    // Puts record (taken from this pool) onto the free list.
    void give(T* record) { freeList.push_back(record); }
    // Forgets every record (used count 0, no free list); the blocks stay.
    void empty() {
        used = 0;
        freeList.clear();
    }

    // The records made since the last empty, in order (freed ones among them).
    int usedCount() const { return used; }
    T* at(int index) { return &blocks[index / kPerBlock][index % kPerBlock]; }
    int freeCount() const { return int(freeList.size()); }
    int blockCount() const { return int(blocks.size()); }

private:
    std::vector<std::unique_ptr<T[]>> blocks;
    std::vector<T*> freeList;
    int used = 0;
};
