#pragma once

#include "platform/sys_memory.h"

#include <climits>
#include <new>

// Records of one element kind in blocks of a fixed number of records. Records
// never move while the pool holds them; they are made in order and all go
// together with reset. The traffic manager sizes each pool's blocks to the
// count its network file declares (1 for none), so a loaded network keeps
// each kind in one block. Game thread only.
template <typename T>
class ElementPool {
public:
    ElementPool() = default;
    ~ElementPool() { reset(kDefaultPerBlock); }
    ElementPool(const ElementPool&) = delete;
    ElementPool& operator=(const ElementPool&) = delete;

    static constexpr int kDefaultPerBlock = 1024;

    // Destroys every record, frees the blocks and takes the new block size
    // (at least 1) and declared count.
    void reset(int recordsPerBlock, int declaredCount = 0) {
        for (int i = count - 1; i >= 0; --i) {
            at(i)->~T();
        }
        for (int b = 0; b < blockCount; ++b) {
            sys_free(blocks[b]);
        }
        sys_free(blocks);
        blocks = nullptr;
        blockCount = 0;
        blockCapacity = 0;
        count = 0;
        perBlock = recordsPerBlock > 0 ? recordsPerBlock : 1;
        declared = declaredCount;
    }

    // A new record, default-constructed, or null when no block can be had.
    T* add() {
        if (count == blockCount * perBlock && !addBlock()) {
            return nullptr;
        }
        T* record = at(count);
        new (record) T();
        ++count;
        return record;
    }

    // The record made index-th (0 <= index < size()).
    T* at(int index) const { return blocks[index / perBlock] + index % perBlock; }
    int size() const { return count; }
    int blocksUsed() const { return blockCount; }
    int recordsPerBlock() const { return perBlock; }
    int recordSize() const { return int(sizeof(T)); }
    int declaredCount() const { return declared; }

private:
    bool addBlock() {
        long long bytes = (long long)perBlock * (long long)sizeof(T);
        if (bytes > INT_MAX) {
            return false;
        }
        if (blockCount == blockCapacity) {
            int grown = blockCapacity + 16;
            void* table = sys_realloc(blocks, grown * int(sizeof(T*)));
            if (table == nullptr) {
                return false;
            }
            blocks = static_cast<T**>(table);
            blockCapacity = grown;
        }
        T* block = static_cast<T*>(sys_alloc(int(bytes)));
        if (block == nullptr) {
            return false;
        }
        blocks[blockCount++] = block;
        return true;
    }

    T** blocks = nullptr;
    int blockCount = 0;
    int blockCapacity = 0;
    int perBlock = kDefaultPerBlock;
    int declared = 0;
    int count = 0;
};
