/*
 * Exercises the block allocator through take and give calls and reads its shared counters
 * directly. Those counters outlive a single test, so a check compares against an earlier value or
 * overfills a list to reach a known count. The last test drives the same allocator through a
 * container that grows.
 */
#include "platform/sys_blocks.h"

#include "platform/T_Container.h"

#include <gtest/gtest.h>
#include <vector>

TEST(SysBlocks, AGivenBackBlockServesTheNextOfItsSizeAndABurstKeepsOnlySome) {
#if !SYS_BLOCKS_REUSED
    GTEST_SKIP() << "builds with a sanitizer take every block from the heap";
#else
    void* first = sys_block_take(40);
    ASSERT_NE(first, nullptr);
    sys_block_give(first, 40);
    EXPECT_EQ(sys_block_take(36), first); // 33 to 40 bytes share a list
    sys_block_give(first, 36);
    sys_block_give(nullptr, 40);

    std::vector<void*> burst;
    // Taking all the blocks before giving any back forces 50 more returns than a list may keep.
    for (int i = 0; i < kSysBlockKeep + 50; ++i) {
        burst.push_back(sys_block_take(24));
    }
    for (void* block : burst) {
        sys_block_give(block, 24);
    }
    // 24-byte blocks are counted at index 3, which is 24 / 8.
    EXPECT_EQ(sys_block_lists.counts[3], kSysBlockKeep);
#endif
}

TEST(SysBlocks, EveryTakeIsCountedWhetherAListOrTheHeapServesIt) {
    unsigned long before = sys_block_lists.takes;
    void* small = sys_block_take(16);
    sys_block_give(small, 16);
    small = sys_block_take(16);
    void* large = sys_block_take(kSysBlockMaxBytes + 8);
    EXPECT_EQ(sys_block_lists.takes - before, 3u);
    sys_block_give(large, kSysBlockMaxBytes + 8);
    sys_block_give(small, 16);
}

TEST(SysBlocks, AContainerKeepsItsItemsWhileItsBufferMovesToTheHeap) {
    // Small buffers come from the block lists, larger ones from the heap: the
    // items survive every move between them.
    T_Container container;
    // Sized once, so the element addresses stored in the container stay valid.
    std::vector<int> marks(100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(container.push(&marks[i]), 0);
    }
    ASSERT_EQ(container.count(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(container.get(i), &marks[i]) << i;
    }
    T_Container reserved;
    ASSERT_EQ(reserved.reserve(2), 0);
    reserved.push(&marks[0]);
    reserved.push(&marks[1]);
    ASSERT_EQ(reserved.reserve(40), 0);
    // The request adds to what is there: 2 + 40 = 42.
    EXPECT_EQ(reserved.capacity(), 42);
    EXPECT_EQ(reserved.pop(), &marks[1]);
    EXPECT_EQ(reserved.pop(), &marks[0]);
}
