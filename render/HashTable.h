#pragma once

#include <cstddef>
#include <cstdint>

// A key of a HashTable: an object that gives its own hash and equality. The
// table deletes the keys it stores through the virtual destructor.
class HashKey {
public:
    HashKey() = default;
    virtual ~HashKey() = default;
    HashKey(const HashKey&) = delete;
    HashKey& operator=(const HashKey&) = delete;

    virtual std::size_t hash() const = 0;
    virtual bool equals(const HashKey& other) const = 0;
};

// A chained hash table from key objects to one pointer each. Its entries lie
// in chunks of a fixed number, chained one behind the other and only added,
// never freed before the table dies, so an entry's index stays valid; free
// entries are taken again first. Keys are not checked for duplicates: a newer
// entry hides an older equal one until it is removed. The table owns the keys
// it stores (removal and destruction delete them), never the values. Not safe
// for concurrent use.
class HashTable {
public:
    // bucketCount buckets (a key's hash mod the count), chunks of
    // entriesPerChunk entries; one chunk is added at once.
    HashTable(int bucketCount, int entriesPerChunk);
    // Deletes the keys still stored.
    ~HashTable();
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    // Stores {key, value} at the front of the key's chain, adding a chunk when
    // no entry is free; the table then owns key. The free entries left, or -1
    // when nothing could be stored (key is then still the caller's).
    int insert(HashKey* key, void* value);
    // The value of the newest entry whose key equals key; null when none.
    void* find(const HashKey& key) const;
    // Takes out the newest entry whose key equals key and deletes the stored
    // key (which may be key itself). Its value, or null when none.
    void* remove(const HashKey& key);

    int freeCount() const { return freeTotal; }
    int chunkCount() const { return chunkTotal; }

private:
    struct Entry {
        std::int32_t next; // next index of the chain or of the free list; -1 ends it
        HashKey* key;
        void* value;
    };
    // A chunk's perChunk entries follow its header.
    struct Chunk {
        Chunk* next;
    };
    static Entry* entriesOf(Chunk* chunk) { return reinterpret_cast<Entry*>(chunk + 1); }

    Entry& at(int index) const;
    bool addChunk();
    std::int32_t* bucketOf(const HashKey& key) const;

    int freeTotal = 0;
    int chunkTotal = 0;
    std::int32_t freeHead = -1;
    int bucketTotal = 0;
    std::int32_t* buckets = nullptr;
    int perChunk;
    Chunk* chunks = nullptr;
    Chunk* lastChunk = nullptr;
};
