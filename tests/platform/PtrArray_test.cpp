/*
 * Exercises a pool that hands out elements of one fixed size from blocks of 32. take prefers the
 * element given back last and otherwise moves on to a fresh one, adding a block when the present
 * ones are used up. Blocks are never moved, so pointers stay valid while the pool grows, until
 * freeAll. The main tests run once for each of several element sizes.
 */
#include "platform/PtrArray.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

// The parameter is the element size in bytes.
class PtrArraySizes : public testing::TestWithParam<int> {};

TEST_P(PtrArraySizes, FirstBlockServesThirtyTwoThenASecondComes) {
    PtrArray pool(GetParam());
    for (int i = 0; i < PtrArray::kBlockElements; ++i) {
        ASSERT_NE(pool.take(), nullptr);
    }
    EXPECT_EQ(pool.blockCount(), 1);
    EXPECT_EQ(pool.capacity(), 32);
    // The 33rd element no longer fits in the first block, so capacity doubles to 64 while only 33
    // are in use.
    ASSERT_NE(pool.take(), nullptr);
    EXPECT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(pool.capacity(), 64);
    EXPECT_EQ(pool.usedCount(), 33);
}

TEST_P(PtrArraySizes, GivenBackElementsComeOutFirstLastInFirstOut) {
    PtrArray pool(GetParam());
    std::vector<void*> taken;
    // 40 elements reach into a second block, so elements 5 and 39 given back below come from
    // different blocks.
    for (int i = 0; i < 40; ++i) {
        taken.push_back(pool.take());
    }
    pool.give(taken[3]);
    EXPECT_EQ(pool.take(), taken[3]);
    pool.give(taken[5]);
    pool.give(taken[39]);
    pool.give(taken[0]);
    // Given back in the order 5, 39, 0, they come out as 0, 39, 5.
    EXPECT_EQ(pool.take(), taken[0]);
    EXPECT_EQ(pool.take(), taken[39]);
    EXPECT_EQ(pool.take(), taken[5]);
    // Nothing given back is left by now, so this must be an address not seen before, the 41st in
    // use.
    void* fresh = pool.take();
    EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).count(fresh), 0u);
    EXPECT_EQ(pool.usedCount(), 41);
}

// Every element keeps its address and contents while the pool grows.
TEST_P(PtrArraySizes, ElementsNeverMove) {
    const int size = GetParam();
    PtrArray pool(size);
    std::vector<unsigned char*> taken;
    for (int i = 0; i < 1000; ++i) {
        auto* element = static_cast<unsigned char*>(pool.take());
        ASSERT_NE(element, nullptr);
        // Fills the whole element with the low byte of its number. Neighbours get different
        // values, so overlapping elements would spoil each other and fail in the loop below.
        std::memset(element, i & 0xFF, static_cast<std::size_t>(size));
        taken.push_back(element);
    }
    // The fill values repeat after 256 elements, so the addresses are checked for duplicates
    // separately.
    EXPECT_EQ(std::set<unsigned char*>(taken.begin(), taken.end()).size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        for (int b = 0; b < size; ++b) {
            ASSERT_EQ(taken[i][b], i & 0xFF) << "element " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ElementBytes, PtrArraySizes, testing::Values(4, 16, 24));

TEST(PtrArray, ForeignAddressesAreIgnoredAndFreeAllEmpties) {
    PtrArray pool(16);
    auto* first = static_cast<unsigned char*>(pool.take());
    int outside = 0;
    pool.give(nullptr);
    pool.give(&outside);
    pool.give(first + 1);  // not an element's start
    pool.give(first + 16); // inside the block, not handed out yet
    // The next element in sequence still comes out, 16 bytes after the first.
    EXPECT_EQ(pool.take(), first + 16);
    // Every block is released, so first must not be used after this; the pool itself can go on and
    // takes a new block when next asked.
    pool.freeAll();
    EXPECT_EQ(pool.blockCount(), 0);
    EXPECT_EQ(pool.capacity(), 0);
    EXPECT_EQ(pool.usedCount(), 0);
    EXPECT_NE(pool.take(), nullptr);
}

TEST(PtrArray, SizesBelowAWordAreRaised) {
    PtrArray pool(1);
    // A requested size of 1 becomes 4.
    EXPECT_EQ(pool.elementSize(), 4);
}
