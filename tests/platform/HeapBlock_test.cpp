#include "platform/HeapBlock.h"

#include "platform/sys_memory.h"

#include <gtest/gtest.h>

// The sanitizer build's leak check sees a block that reset or release forgot.
TEST(HeapBlock, ReleaseFreesAndZeroesAndResetReplaces) {
    HeapBlock block;
    EXPECT_EQ(block.block(), nullptr);
    EXPECT_EQ(block.word(), 0);
    block.reset(sys_alloc(16), 16);
    void* second = sys_alloc(32);
    block.reset(second, 32);
    EXPECT_EQ(block.block(), second);
    EXPECT_EQ(block.word(), 32);
    block.release();
    EXPECT_EQ(block.block(), nullptr);
    EXPECT_EQ(block.word(), 0);
    block.release();
    block.reset(sys_alloc(8), 8); // freed by the destructor
}
