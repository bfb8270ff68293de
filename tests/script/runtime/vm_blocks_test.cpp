#include "script/runtime/vm_blocks.h"

#include "script/runtime/Value.h"
#include "script/runtime/Variable.h"

#include <gtest/gtest.h>
#include <vector>

TEST(VmBlocks, AGivenBackBlockServesTheNextOfItsSizeAndABurstKeepsOnlySome) {
#if !VM_BLOCKS_REUSED
    GTEST_SKIP() << "builds with a sanitizer take every block from the heap";
#else
    void* first = vm_block_take(40);
    ASSERT_NE(first, nullptr);
    vm_block_give(first, 40);
    EXPECT_EQ(vm_block_take(36), first); // 33 to 40 bytes share a list
    vm_block_give(first, 36);
    vm_block_give(nullptr, 40);

    // Values and variables delete through their virtual destructor, which
    // hands back the block of the right size.
    auto* value = new Value("I");
    delete value;
    EXPECT_EQ(new Value("I"), value);
    delete value;
    Value* variable = new Variable("I", "v");
    delete variable;
    EXPECT_EQ(new Variable("I", "w"), variable);
    delete variable;

    std::vector<void*> burst;
    for (int i = 0; i < kVmBlockKeep + 50; ++i) {
        burst.push_back(vm_block_take(24));
    }
    for (void* block : burst) {
        vm_block_give(block, 24);
    }
    EXPECT_EQ(vm_block_lists.counts[3], kVmBlockKeep);
#endif
}
