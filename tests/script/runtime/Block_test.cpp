/*
 * Checks Block, an ordered set of named variables that answers lookups by walking its list until
 * enough of them have been made, then from an index array. The tests put the same questions in
 * both states and pin down when the index is built and dropped. The fixture boots a machine before
 * each test, ahead of the first use of vm_types.
 */
#include "script/runtime/Block.h"

#include "script/runtime/JavaMachine.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_types.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <string>

namespace {

class BlockTest : public testing::Test {
protected:
    void SetUp() override { machine.bootstrap(); }

    // A block holding variables named v0, v1, ...
    void fill(Block& block, int count) {
        for (int i = 0; i < count; ++i) {
            labels[i] = "v" + std::to_string(i);
            block.add(new Variable(vm_types.intType, labels[i].c_str()));
        }
    }

    JavaMachine machine;
    // Backs the name pointers that fill passes on, so count may be at most 8, and a second fill in
    // one test would overwrite the texts of the first.
    std::string labels[8];
};

} // namespace

TEST_F(BlockTest, PositionsFollowTheOrderOfAdditionAndOutOfRangeIsNull) {
    Block block(nullptr);
    fill(block, 3);
    EXPECT_EQ(block.count(), 3);
    auto check = [&block] {
        EXPECT_STREQ(block.getAt(0)->getName(), "v0");
        EXPECT_STREQ(block.getAt(2)->getName(), "v2");
        EXPECT_EQ(block.getAt(3), nullptr);
        EXPECT_EQ(block.getAt(-1), nullptr);
        EXPECT_EQ(block.indexOf("v1"), 1);
        // Names match as whole texts and by case, so neither "V1" nor the prefix "v" finds v1.
        EXPECT_EQ(block.indexOf("V1"), -1);
        EXPECT_EQ(block.indexOf("v"), -1);
        EXPECT_EQ(block.indexOf(nullptr), -1);
        EXPECT_EQ(block.get("v2"), block.getAt(2));
    };
    {
        // Eleven lookups: not enough to build the index.
        SCOPED_TRACE("walking the list");
        check();
        EXPECT_FALSE(block.hasIndex());
    }
    // Looks up until the index appears, which keeps this test free of the exact threshold; the
    // next test checks that.
    while (!block.hasIndex()) {
        block.getAt(1);
    }
    {
        SCOPED_TRACE("reading the index array");
        check();
        EXPECT_TRUE(block.hasIndex());
        EXPECT_EQ(block.get("missing"), nullptr);
    }
}

TEST_F(BlockTest, TheTwelfthLookupAfterAnAdditionBuildsTheIndexAndAnAdditionDropsIt) {
    Block block(nullptr);
    fill(block, 3);
    for (int lookup = 1; lookup <= 11; ++lookup) {
        block.getAt(lookup % 3);
        EXPECT_FALSE(block.hasIndex()) << "after lookup " << lookup;
    }
    // The twelfth lookup is by name after eleven by position: both kinds share one count.
    block.indexOf("v0");
    EXPECT_TRUE(block.hasIndex());

    block.add(new Variable(vm_types.floatType, "f"));
    EXPECT_FALSE(block.hasIndex());
    EXPECT_EQ(block.getAt(3)->getType(), vm_types.floatType);

    // A null addition only resets the count of lookups.
    for (int i = 0; i < 20; ++i) {
        block.getAt(0);
    }
    ASSERT_TRUE(block.hasIndex());
    block.add(nullptr);
    EXPECT_FALSE(block.hasIndex());
    EXPECT_EQ(block.count(), 4);
}

TEST_F(BlockTest, AnEmptyBlockFindsNothingAndNeverBuildsAnIndex) {
    Block block(nullptr);
    // Fifty lookups are far past the twelve that are enough in a filled block.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(block.get("x"), nullptr);
    }
    EXPECT_FALSE(block.hasIndex());
    EXPECT_EQ(block.count(), 0);
}

TEST_F(BlockTest, AddingANameTwiceIsFatalAndLogged) {
    WorkFolder folder(test_folder_name());
    Block block(nullptr);
    block.add(new Variable(vm_types.intType, "x"));
    auto* again = new Variable(vm_types.floatType, "x");
    EXPECT_VM_FATAL(block.add(again), "!redefinition of block variable \"x\"");
    EXPECT_EQ(read_text("error.log"), "!redefinition of block variable \"x\"\r\n");
    // The failed add did not take the variable over, so the test frees it.
    delete again;
}
