/*
 * Checks that a table of code trees numbers its entries, writes them behind a four-byte count and
 * reads the same bytes back, and that it refuses input shorter than its count promises.
 */
#include "script/runtime/TreeTable.h"

#include "platform/sys_byteorder.h"
#include "script/compiler/ATree.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(TreeTable, TreesAreNumberedFromOneAndWrittenAfterTheirCount) {
    TreeTable table;
    EXPECT_EQ(table.ioSize(), 4);
    auto* first = new ATree(JT_RETURN);
    auto* second = new ATree(JT_INT, 5);
    // append returns numbers from 1 while at takes positions from 0, so tree 1 is at(0). A null
    // tree gets -1 and takes no number.
    EXPECT_EQ(table.append(first), 1);
    EXPECT_EQ(table.append(second), 2);
    EXPECT_EQ(table.append(nullptr), -1);
    EXPECT_EQ(table.at(0), first);
    EXPECT_EQ(table.at(2), nullptr);
    // The count takes 4 bytes, the return node 12, and the int node 16 because it also stores its
    // payload word, 5.
    ASSERT_EQ(table.ioSize(), 4 + 12 + 16);
    std::vector<std::uint8_t> bytes(32);
    EXPECT_EQ(table.ioWrite(bytes.data()), 32);
    EXPECT_EQ(bytes,
              std::vector<std::uint8_t>({2,    0, 0, 0, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0x16, 0, 0, 8, 0,    0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));

    TreeTable read;
    EXPECT_EQ(read.ioRead(bytes.data(), 32), 32);
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.at(1)->getType(), JT_INT);
    EXPECT_EQ(read.at(1)->getPayload(), 5);
}

TEST(TreeTable, ACountOrATreePastTheBytesIsRefused) {
    // Two trees announced, one present; a count no chunk can hold.
    std::vector<std::uint8_t> bytes = {2, 0, 0, 0, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::uint32_t count : {2u, 0x7FFFFFFFu}) {
        sys_write_u32le(bytes.data(), count);
        // A heap block of exactly 16 bytes lets a memory checker notice a read past the end. With
        // a count of 2, the count and first tree use up all 16.
        auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), copy.get());
        TreeTable table;
        EXPECT_EQ(table.ioRead(copy.get(), static_cast<int>(bytes.size())), IO_TRUNCATED) << count;
    }
}
