/*
 * Exercises a table that maps a pair of two numbers to a scene entry, through insertion, lookup,
 * removal and clearing. A lookup yields the place where the entry's pointer is stored, or null
 * when the pair is absent, hence the dereference in the comparisons. The pairs are chosen to
 * collide, so the chains behind a bucket are tested as well as the bucket itself.
 */
#include "render/ShadowIndex.h"

#include "render/SceneEntry.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(ShadowIndex, PairsOfOneBucketChainAndTheFirstMovesUpWhenTheBucketGoes) {
    ShadowIndex index;
    SceneEntry a;
    SceneEntry b;
    SceneEntry c;
    SceneEntry d;
    // Keys 3, 35 and 67 share bucket 3; a second light is a second pair.
    ASSERT_NE(index.insert(3, 1, &a), nullptr);
    ASSERT_NE(index.insert(35, 1, &b), nullptr);
    ASSERT_NE(index.insert(67, 1, &c), nullptr);
    ASSERT_NE(index.insert(3, 2, &d), nullptr);
    EXPECT_EQ(index.size(), 4);
    EXPECT_EQ(*index.find(3, 1), &a);
    EXPECT_EQ(*index.find(35, 1), &b);
    EXPECT_EQ(*index.find(67, 1), &c);
    EXPECT_EQ(*index.find(3, 2), &d);
    EXPECT_EQ(index.find(35, 2), nullptr);
    EXPECT_EQ(index.find(4, 1), nullptr);

    // The pair in the bucket itself goes: the chained ones stay found.
    EXPECT_TRUE(index.remove(3, 1));
    EXPECT_EQ(index.find(3, 1), nullptr);
    EXPECT_EQ(*index.find(35, 1), &b);
    EXPECT_EQ(*index.find(67, 1), &c);
    EXPECT_EQ(*index.find(3, 2), &d);
    // A chained one, then one that is not there.
    EXPECT_TRUE(index.remove(67, 1));
    EXPECT_FALSE(index.remove(67, 1));
    EXPECT_EQ(*index.find(35, 1), &b);
    EXPECT_TRUE(index.remove(35, 1));
    EXPECT_TRUE(index.remove(3, 2));
    EXPECT_EQ(index.size(), 0);
    EXPECT_EQ(index.find(3, 2), nullptr);
    // The bucket is free again.
    ASSERT_NE(index.insert(99, 7, &a), nullptr);
    EXPECT_EQ(*index.find(99, 7), &a);
}

TEST(ShadowIndex, PoolsGrowBeyondABlockAndClearEmptiesEverything) {
    ShadowIndex index;
    // Sized once and never grown, so the element addresses held by the index stay valid.
    std::vector<SceneEntry> entries(100);
    for (std::uint32_t n = 0; n < 100; ++n) {
        // The groups 0, 32, 64 and so on differ by multiples of 32, like 3, 35 and 67 above, and
        // so crowd together.
        ASSERT_NE(index.insert(n * 32u, n, &entries[n]), nullptr);
    }
    for (std::uint32_t n = 0; n < 100; ++n) {
        ASSERT_NE(index.find(n * 32u, n), nullptr);
        EXPECT_EQ(*index.find(n * 32u, n), &entries[n]);
    }
    index.clear();
    EXPECT_EQ(index.size(), 0);
    EXPECT_EQ(index.find(0, 0), nullptr);
    for (std::uint32_t n = 0; n < 100; ++n) {
        ASSERT_NE(index.insert(n, 1, &entries[n]), nullptr);
    }
    // Before clear(), group 64 was stored with light 2 and entry 2. Now it has to be found with
    // light 1 and entry 64.
    EXPECT_EQ(*index.find(64, 1), &entries[64]);
}

} // namespace
