#include "script/runtime/ValueStack.h"

#include "platform/sys_blocks.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>

namespace {

const char* const kInt = "I";
const char* const kFloat = "F";

} // namespace

// Plain values are held by value; a Variable is held by reference, so what is
// read or popped later is its contents at that time, and a plain copy is made
// only when an operator needs the entry as its own value.
TEST(ValueStack, PlainValuesAreHeldInPlaceAndVariablesByReference) {
    ValueStack stack;
    Variable held(kFloat, "speed");
    held.setFloat(1.5f);
    stack.pushInt(kInt, 7);
    stack.pushVariable(&held);
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.at(0)->getInt(), 7);
    EXPECT_EQ(stack.at(0)->kind(), 1);
    EXPECT_EQ(stack.at(1), &held);
    EXPECT_TRUE(stack.isVariableAt(1));
    EXPECT_EQ(stack.at(2), nullptr);
    EXPECT_EQ(stack.at(-1), nullptr);

    held.setFloat(2.5f);
    Value* plain = stack.plainAt(1);
    EXPECT_NE(plain, &held);
    EXPECT_EQ(plain->kind(), 1);
    EXPECT_EQ(plain->getType(), kFloat);
    EXPECT_EQ(plain->getFloat(), 2.5f);
    EXPECT_FALSE(stack.isVariableAt(1));
    // Changing the plain copy leaves the variable alone.
    plain->setFloat(9.0f);
    EXPECT_EQ(held.getFloat(), 2.5f);

    stack.pushVariable(&held);
    Value out(nullptr);
    held.setFloat(3.5f);
    ASSERT_TRUE(stack.popInto(&out));
    EXPECT_EQ(out.getFloat(), 3.5f);
    bool wasVariable = true;
    EXPECT_EQ(stack.popEntry(&wasVariable), nullptr);
    EXPECT_FALSE(wasVariable);
    stack.pushVariable(&held);
    EXPECT_EQ(stack.popEntry(&wasVariable), &held);
    EXPECT_TRUE(wasVariable);
    EXPECT_EQ(stack.count(), 1);
}

// Growing keeps every entry, and once grown the stack takes no block for
// pushes and pops of that depth.
TEST(ValueStack, GrowingKeepsTheEntriesAndADeepEnoughStackTakesNoBlock) {
    ValueStack stack;
    Variable held(kInt, nullptr);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) {
            if (i % 10 == 3) {
                stack.pushVariable(&held);
            } else {
                stack.pushInt(kInt, i);
            }
        }
        for (int i = 0; i < 100; ++i) {
            if (i % 10 == 3) {
                EXPECT_EQ(stack.at(i), &held);
            } else {
                EXPECT_EQ(stack.at(i)->getInt(), i);
            }
        }
        stack.clear();
    }
#if SYS_BLOCKS_REUSED
    // A grown stack pushes and pops without taking blocks: the free lists do
    // not change.
    SysBlockLists before = sys_block_lists;
    for (int i = 0; i < 100; ++i) {
        stack.pushInt(kInt, i);
    }
    stack.drop(100);
    for (std::size_t size = 0; size < sizeof(before.counts) / sizeof(before.counts[0]); ++size) {
        EXPECT_EQ(sys_block_lists.counts[size], before.counts[size]);
    }
#endif
}

TEST(ValueStackDeath, PoppingAnEmptyStackIsTheContainerUnderflow) {
    WorkFolder folder(test_folder_name());
    ValueStack stack;
    Value out(nullptr);
    EXPECT_VM_FATAL(stack.popInto(&out), "!T_Container: underflow");
    EXPECT_VM_FATAL(stack.plainTop(), "!T_Container: underflow");
    bool wasVariable = false;
    EXPECT_VM_FATAL(stack.popEntry(&wasVariable), "!T_Container: underflow");
}
