/*
 * Checks a hash map whose entries live in blocks of a fixed size, given by the second constructor
 * argument; the third is the value that stands for no entry. An insert takes a free entry, adding
 * a block when none is left, and a remove returns the value and frees the entry for the next
 * insert. A key may be held several times, in which case find and remove both act on the newest.
 * Entries can also be read by index, and a key looked up by its value.
 */
#include "net/IdHashMap.h"

#include "net/Net_Node.h"

#include <gtest/gtest.h>
#include <random>
#include <unordered_map>

TEST(IdHashMap, TheEntryAfterAFullBlockAddsASecondAndEveryKeyIsFound) {
    IdHashMap<std::int32_t> map(1024, 256, -1);
    EXPECT_EQ(map.blockCount(), 1);
    for (std::uint32_t key = 0; key < 256; ++key) {
        map.insert(key * 7919u, static_cast<std::int32_t>(key));
    }
    EXPECT_EQ(map.blockCount(), 1);
    EXPECT_EQ(map.freeCount(), 0);
    // The 257th entry finds the first block full. With the second block there are 512 entries, of
    // which 512 - 257 = 255 remain free, the number returned.
    EXPECT_EQ(map.insert(256u * 7919u, 256), 255);
    EXPECT_EQ(map.blockCount(), 2);
    EXPECT_EQ(map.capacity(), 512);
    for (std::uint32_t key = 0; key <= 256; ++key) {
        // Entries of the first block must still be found after the map has grown.
        EXPECT_EQ(map.find(key * 7919u), static_cast<std::int32_t>(key)) << key;
    }
    EXPECT_EQ(map.find(1), -1);
}

TEST(IdHashMap, ARemovedEntryIsTakenFirstAndANewerEntryHidesTheOlder) {
    IdHashMap<std::int32_t> map(4, 8, -1);
    for (std::uint32_t key = 0; key < 5; ++key) {
        map.insert(key, static_cast<std::int32_t>(key + 100));
    }
    // Entries are taken in index order; removing key 2 frees index 2.
    EXPECT_EQ(map.remove(2), 102);
    EXPECT_EQ(map.entryValue(2), -1);
    EXPECT_EQ(map.remove(2), -1);
    // Keys 0 to 4 took indices 0 to 4, so 5 to 7 have not been used yet, but the freed index 2 is
    // taken ahead of them.
    map.insert(40, 140);
    EXPECT_EQ(map.entryValue(2), 140);

    map.insert(3, 203); // a second entry of key 3
    EXPECT_EQ(map.find(3), 203);
    // Removes only the newer entry, which uncovers the older value 103.
    EXPECT_EQ(map.remove(3), 203);
    EXPECT_EQ(map.find(3), 103);
    EXPECT_EQ(map.remove(3), 103);
    EXPECT_EQ(map.find(3), -1);
}

TEST(IdHashMap, FindKeyTurnsAUserIdIntoItsSlot) {
    IdHashMap<std::int32_t> users(32, 32, -1);
    users.insert(0, 0x111);
    users.insert(3, 0x333);
    EXPECT_EQ(users.findKey(0x333), 3);
    EXPECT_EQ(users.findKey(0x111), 0);
    EXPECT_EQ(users.findKey(0x222), -1);
    // Free entries hold the empty value, so a plain comparison of values would match one of them.
    EXPECT_EQ(users.findKey(-1), -1); // the empty value names no entry
}

TEST(IdHashMap, PointerValuesAreEmptyAsNull) {
    IdHashMap<Net_Node*> table(1024, 256, nullptr);
    Net_RootNode node;
    table.insert(5, &node);
    EXPECT_EQ(table.find(5), &node);
    EXPECT_EQ(table.find(6), nullptr);
    EXPECT_EQ(table.entryValue(0), &node);
    // Indices outside the 256 entries, on either side, answer the empty value.
    EXPECT_EQ(table.entryValue(-1), nullptr);
    EXPECT_EQ(table.entryValue(256), nullptr);
    EXPECT_EQ(table.remove(5), &node);
}

// Seeded random inserts and removes, duplicates included, against a model in
// which the newest entry of a key is the one found and removed first.
TEST(IdHashMap, RandomRunsMatchAMultimapModel) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        IdHashMap<std::int32_t> map(64, 16, -1);
        std::unordered_map<std::uint32_t, std::vector<std::int32_t>> model;
        for (int step = 0; step < 5000; ++step) {
            // Only 300 keys for 5000 steps, so duplicates are frequent, and blocks of 16 make the
            // map grow many times.
            std::uint32_t key = random() % 300;
            // Two steps in three insert on average, so entries pile up while removes keep freeing
            // some.
            if (random() % 3 != 0) {
                // Values run from 0 to 99999, so -1 can only mean that no entry was found.
                auto value = static_cast<std::int32_t>(random() % 100000);
                map.insert(key, value);
                model[key].push_back(value);
            } else {
                // This creates an empty list for a key not seen before, which adds nothing to the
                // live count at the end.
                std::vector<std::int32_t>& values = model[key];
                std::int32_t expected = values.empty() ? -1 : values.back();
                if (!values.empty()) {
                    values.pop_back();
                }
                ASSERT_EQ(map.remove(key), expected) << seed << " " << step;
            }
            // A second random key is looked up after each step, to catch an insert or remove that
            // disturbs the entries of other keys.
            std::uint32_t probe = random() % 300;
            const std::vector<std::int32_t>& held = model[probe];
            ASSERT_EQ(map.find(probe), held.empty() ? -1 : held.back()) << seed << " " << step;
        }
        int live = 0;
        for (const auto& [key, values] : model) {
            live += static_cast<int>(values.size());
        }
        // Each duplicate occupies an entry of its own, so the entries in use must equal the sum of
        // all list lengths; a leaked or doubly freed entry would break the balance.
        EXPECT_EQ(map.capacity() - map.freeCount(), live);
    }
}
