/*
 * Keeps the entries of all buckets in a shared pool of chunks and links them by index instead of
 * by pointer. An entry is in one of two kinds of list, a bucket's chain or the free list, and both
 * use its next field: insert moves the free head to the front of a chain, remove moves it back.
 * When the bucket array could not be allocated the bucket total stays 0, and insert, find and
 * remove test that before they hash.
 */
#include "render/HashTable.h"

#include "platform/sys_memory.h"

// At least one entry per chunk is forced because at() divides by this number.
HashTable::HashTable(int bucketCount, int entriesPerChunk)
    : perChunk(entriesPerChunk > 0 ? entriesPerChunk : 1) {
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
    addChunk();
}

HashTable::~HashTable() {
    for (int b = 0; b < bucketTotal; ++b) {
        for (int i = buckets[b]; i >= 0;) {
            Entry& entry = at(i);
            // The link is read before the key is deleted, and the chunks are freed only after this
            // loop, as the entries lie inside them.
            i = entry.next;
            delete entry.key;
        }
    }
    while (chunks != nullptr) {
        Chunk* next = chunks->next;
        sys_free(chunks);
        chunks = next;
    }
    sys_free(buckets);
}

// With 32 entries per chunk, index 70 skips two chunks and takes entry 6. The walk grows with the
// number of chunks, and the index must be one already handed out.
HashTable::Entry& HashTable::at(int index) const {
    Chunk* chunk = chunks;
    for (int skip = index / perChunk; skip > 0; --skip) {
        chunk = chunk->next;
    }
    return entriesOf(chunk)[index % perChunk];
}

// Appends a chunk whose entries, in order, go in front of the free list.
bool HashTable::addChunk() {
    std::size_t bytes = sizeof(Chunk) + sizeof(Entry) * static_cast<std::size_t>(perChunk);
    // sys_alloc takes an int, so a larger size could not be passed on intact.
    if (bytes > 0x7FFFFFFF) {
        return false;
    }
    auto* chunk = static_cast<Chunk*>(sys_alloc(static_cast<int>(bytes)));
    if (chunk == nullptr) {
        return false;
    }
    chunk->next = nullptr;
    int base = chunkTotal * perChunk;
    Entry* entries = entriesOf(chunk);
    for (int j = 0; j < perChunk; ++j) {
        // With 4 entries per chunk the second chunk links 4, 5, 6, 7 and then the old free head,
        // and the free list starts at 4.
        entries[j].next = j + 1 < perChunk ? base + j + 1 : freeHead;
        entries[j].key = nullptr;
        entries[j].value = nullptr;
    }
    if (lastChunk == nullptr) {
        chunks = chunk;
    } else {
        lastChunk->next = chunk;
    }
    lastChunk = chunk;
    ++chunkTotal;
    freeHead = base;
    freeTotal += perChunk;
    return true;
}

// Needs at least one bucket. A stored key's hash must not change, or later lookups would search
// another chain.
std::int32_t* HashTable::bucketOf(const HashKey& key) const {
    return &buckets[key.hash() % static_cast<std::size_t>(bucketTotal)];
}

int HashTable::insert(HashKey* key, void* value) {
    // The order matters: a chunk is added only for a usable key and table, and only when no entry
    // is free.
    if (key == nullptr || bucketTotal == 0 || (freeHead < 0 && !addChunk())) {
        return -1;
    }
    int index = freeHead;
    Entry& entry = at(index);
    freeHead = entry.next;
    std::int32_t* bucket = bucketOf(*key);
    entry.next = *bucket;
    entry.key = key;
    entry.value = value;
    *bucket = index;
    // A result of 0 still means success; it says that the last free entry was taken.
    return --freeTotal;
}

void* HashTable::find(const HashKey& key) const {
    if (bucketTotal == 0) {
        return nullptr;
    }
    for (int i = *bucketOf(key); i >= 0;) {
        const Entry& entry = at(i);
        if (entry.key->equals(key)) {
            return entry.value;
        }
        i = entry.next;
    }
    return nullptr;
}

void* HashTable::remove(const HashKey& key) {
    if (bucketTotal == 0) {
        return nullptr;
    }
    // link points at whichever index leads to the current entry, the bucket itself or the previous
    // entry's next, so the first entry and later ones are taken out the same way.
    std::int32_t* link = bucketOf(key);
    while (*link >= 0) {
        int index = *link;
        Entry& entry = at(index);
        if (entry.key->equals(key)) {
            void* value = entry.value;
            HashKey* stored = entry.key;
            *link = entry.next;
            entry.next = freeHead;
            entry.key = nullptr;
            entry.value = nullptr;
            freeHead = index;
            ++freeTotal;
            // Deleted last, as the caller's key may be this very object and is not read after
            // this.
            delete stored;
            return value;
        }
        link = &entry.next;
    }
    return nullptr;
}
