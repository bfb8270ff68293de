#pragma once

#include "traffic/ElementPool.h"

#include <new>

// Records of one kind in blocks of 1024 that never move, reused through a
// free list chained by the records' own next field (T::next is a T*). A
// record given back is destroyed and made afresh, so it holds nothing; all
// records go with the pool. Game thread only.
template <typename T>
class RecordPool {
public:
    // A default-constructed record, or null when no block can be had.
    T* take() {
        if (freeList == nullptr) {
            return records.add();
        }
        T* record = freeList;
        freeList = record->next;
        record->next = nullptr;
        return record;
    }
    // Destroys record's contents and keeps the record for the next take.
    void give(T* record) {
        record->~T();
        new (record) T();
        record->next = freeList;
        freeList = record;
    }
    // Records made so far, in use or free.
    int made() const { return records.size(); }

private:
    ElementPool<T> records;
    T* freeList = nullptr;
};
