/*
 * Drives a hash table with keys that collide on purpose and checks chunk growth, lookup, removal
 * and who deletes the keys. Inserted keys are heap objects that the table takes over, while probes
 * passed to find and remove stay with the caller. A shared counter of living keys, set to 0 by the
 * tests that read it, shows whether the stored ones were deleted.
 */
#include "render/HashTable.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

int live_keys = 0;

// A key whose hash is its number mod 7, so that many numbers share a bucket.
class NumberKey : public HashKey {
public:
    explicit NumberKey(int n) : number(n) { ++live_keys; }
    ~NumberKey() override { --live_keys; }
    std::size_t hash() const override { return static_cast<std::size_t>(number % 7); }
    bool equals(const HashKey& other) const override {
        return static_cast<const NumberKey&>(other).number == number;
    }
    int number;
};

// The offset of 1000 keeps value 0 from becoming a null pointer, which is what find and remove
// return for a missing key.
void* value_of(int n) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(1000 + n));
}

TEST(HashTable, InsertFindAndRemoveOverCollidingKeysAcrossChunks) {
    live_keys = 0;
    {
        HashTable table(100, 100);
        EXPECT_EQ(table.chunkCount(), 1);
        EXPECT_EQ(table.freeCount(), 100);
        for (int n = 0; n < 250; ++n) {
            ASSERT_GE(table.insert(new NumberKey(n), value_of(n)), 0);
        }
        // 250 entries need three chunks of 100, which leaves 300 - 250 = 50 free.
        EXPECT_EQ(table.chunkCount(), 3);
        EXPECT_EQ(table.freeCount(), 50);
        EXPECT_EQ(live_keys, 250);
        for (int n = 0; n < 250; ++n) {
            ASSERT_EQ(table.find(NumberKey(n)), value_of(n)) << n;
        }
        EXPECT_EQ(table.find(NumberKey(250)), nullptr);

        // Removal deletes the stored key, not the probe, and frees the entry.
        for (int n = 0; n < 250; n += 2) {
            NumberKey probe(n);
            ASSERT_EQ(table.remove(probe), value_of(n));
            EXPECT_EQ(probe.number, n);
        }
        // Temporary probes die at the end of their statement, so the count covers just the stored
        // keys: 250 - 125 = 125.
        EXPECT_EQ(live_keys, 125);
        EXPECT_EQ(table.freeCount(), 175);
        for (int n = 0; n < 250; ++n) {
            EXPECT_EQ(table.find(NumberKey(n)), n % 2 == 0 ? nullptr : value_of(n)) << n;
        }
        EXPECT_EQ(table.remove(NumberKey(0)), nullptr);

        // Freed entries are taken again before a chunk is added.
        for (int n = 0; n < 175; ++n) {
            ASSERT_GE(table.insert(new NumberKey(1000 + n), value_of(n)), 0);
        }
        EXPECT_EQ(table.chunkCount(), 3);
        EXPECT_EQ(table.freeCount(), 0);
    }
    EXPECT_EQ(live_keys, 0); // the table deleted what it still held
}

TEST(HashTable, ANewerEqualKeyHidesTheOlderUntilRemoved) {
    live_keys = 0;
    HashTable table(100, 100);
    table.insert(new NumberKey(5), value_of(1));
    table.insert(new NumberKey(5), value_of(2));
    EXPECT_EQ(table.find(NumberKey(5)), value_of(2));
    EXPECT_EQ(table.remove(NumberKey(5)), value_of(2));
    EXPECT_EQ(table.find(NumberKey(5)), value_of(1));
    EXPECT_EQ(table.remove(NumberKey(5)), value_of(1));
    EXPECT_EQ(live_keys, 0);
}

TEST(HashTable, ATableWithoutBucketsStoresNothing) {
    HashTable table(0, 100);
    NumberKey key(1);
    // The key lives on the stack, so a refused insert has to leave it with the caller.
    EXPECT_EQ(table.insert(&key, value_of(1)), -1);
    EXPECT_EQ(table.find(key), nullptr);
    EXPECT_EQ(table.remove(key), nullptr);
}

} // namespace
