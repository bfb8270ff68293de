#pragma once

#include "platform/sys_memory.h"

#include <cstdint>

// A chained hash map from 32-bit keys to one value, with its entries in pooled
// blocks addressed by a global index (entry i lies in block i / perBlock at
// position i mod perBlock). Blocks are only added, never freed before the map
// dies, so entry indices stay valid: the packet builder walks the node table by
// index. Freed entries go on a free list and are taken again first.
//
// Keys are not checked for duplicates: a newer entry of a key hides the older
// one until it is removed. Values are plain data (a pointer or an integer); the
// map owns nothing they point to. Not safe for concurrent use.
template <typename Value>
class IdHashMap {
public:
    // bucketCount buckets (key mod count), blocks of entriesPerBlock entries;
    // empty marks a free entry and is what lookups answer for a missing key.
    // One block is added at once.
    IdHashMap(int bucketCount, int entriesPerBlock, Value empty)
        : emptyValue(empty), perBlock(entriesPerBlock > 0 ? entriesPerBlock : 1) {
        if (bucketCount > 0) {
            buckets = static_cast<std::int32_t*>(
                sys_alloc(bucketCount * static_cast<int>(sizeof(std::int32_t))));
        }
        if (buckets != nullptr) {
            bucketTotal = bucketCount;
            for (int i = 0; i < bucketTotal; ++i) {
                buckets[i] = -1;
            }
        }
        addBlock();
    }
    ~IdHashMap() {
        for (int b = 0; b < blockTotal; ++b) {
            sys_free(blocks[b]);
        }
        sys_free(blocks);
        sys_free(buckets);
    }
    IdHashMap(const IdHashMap&) = delete;
    IdHashMap& operator=(const IdHashMap&) = delete;

    // Adds an entry {key, value} at the front of the key's chain, adding a
    // block first when no entry is free. Result: the free entries left, or -1
    // when no block could be had (nothing inserted).
    int insert(std::uint32_t key, Value value) {
        if (freeHead < 0 && !addBlock()) {
            return -1;
        }
        if (bucketTotal == 0) {
            return -1;
        }
        int index = freeHead;
        Entry& entry = at(index);
        freeHead = entry.next;
        std::int32_t& bucket = buckets[key % static_cast<std::uint32_t>(bucketTotal)];
        entry.next = bucket;
        entry.key = key;
        entry.value = value;
        bucket = index;
        return --freeTotal;
    }

    // The value of the newest entry of key; the empty value when none.
    Value find(std::uint32_t key) const {
        if (bucketTotal == 0) {
            return emptyValue;
        }
        for (int i = buckets[key % static_cast<std::uint32_t>(bucketTotal)]; i >= 0;) {
            const Entry& entry = at(i);
            if (entry.key == key) {
                return entry.value;
            }
            i = entry.next;
        }
        return emptyValue;
    }

    // Unlinks the newest entry of key and frees it. Result: its value, or the
    // empty value when the key is absent.
    Value remove(std::uint32_t key) {
        if (bucketTotal == 0) {
            return emptyValue;
        }
        std::int32_t* link = &buckets[key % static_cast<std::uint32_t>(bucketTotal)];
        while (*link >= 0) {
            int index = *link;
            Entry& entry = at(index);
            if (entry.key == key) {
                Value value = entry.value;
                *link = entry.next;
                entry.next = freeHead;
                entry.value = emptyValue;
                freeHead = index;
                ++freeTotal;
                return value;
            }
            link = &entry.next;
        }
        return emptyValue;
    }

    // The key of the first entry, in index order, holding value (which must
    // not be the empty value); -1 when none does.
    std::int64_t findKey(Value value) const {
        if (value == emptyValue) {
            return -1;
        }
        for (int i = 0; i < capacity(); ++i) {
            const Entry& entry = at(i);
            if (entry.value == value) {
                return entry.key;
            }
        }
        return -1;
    }

    // The value stored at an entry index (empty for a free entry or an index
    // outside the map).
    Value entryValue(int index) const {
        return index >= 0 && index < capacity() ? at(index).value : emptyValue;
    }
    // Entries in all blocks: the range of entry indices.
    int capacity() const { return blockTotal * perBlock; }
    int freeCount() const { return freeTotal; }
    int blockCount() const { return blockTotal; }
    Value empty() const { return emptyValue; }

private:
    struct Entry {
        std::int32_t next; // next index in the chain or the free list; -1 ends it
        std::uint32_t key;
        Value value;
    };

    Entry& at(int index) const { return blocks[index / perBlock][index % perBlock]; }

    // Appends a block whose entries, in order, go in front of the free list.
    bool addBlock() {
        if (blockTotal == blockRoom) {
            int room = blockRoom == 0 ? 4 : blockRoom * 2;
            auto* grown =
                static_cast<Entry**>(sys_realloc(blocks, room * static_cast<int>(sizeof(Entry*))));
            if (grown == nullptr) {
                return false;
            }
            blocks = grown;
            blockRoom = room;
        }
        auto* block = static_cast<Entry*>(sys_alloc(perBlock * static_cast<int>(sizeof(Entry))));
        if (block == nullptr) {
            return false;
        }
        int base = blockTotal * perBlock;
        for (int j = 0; j < perBlock; ++j) {
            block[j].next = j + 1 < perBlock ? base + j + 1 : freeHead;
            block[j].key = 0;
            block[j].value = emptyValue;
        }
        blocks[blockTotal++] = block;
        freeHead = base;
        freeTotal += perBlock;
        return true;
    }

    Value emptyValue;
    int perBlock;
    int freeTotal = 0;
    int blockTotal = 0;
    int blockRoom = 0;
    std::int32_t freeHead = -1;
    int bucketTotal = 0;
    std::int32_t* buckets = nullptr;
    Entry** blocks = nullptr;
};
