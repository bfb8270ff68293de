/*
 * Checks the byte form of the field and method tables: a count word followed by records of fixed
 * size. Tables are filled through append, written, and compared or read back, and then given
 * counts that their input cannot hold.
 */
#include "script/runtime/RecordTable.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(RecordTable, FieldAndMethodRecordsAreWordsInTableOrder) {
    FieldTable fields;
    auto* field = new FieldEntry;
    field->flags = 8;
    field->name = 2;
    field->descriptor = 3;
    field->initializer = 1;
    EXPECT_EQ(fields.append(field), 0);
    ASSERT_EQ(fields.ioSize(), 20);
    std::vector<std::uint8_t> bytes(20);
    fields.ioWrite(bytes.data());
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(
                         {1, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}));

    MethodTable methods;
    for (int i = 0; i < 2; ++i) {
        auto* method = new MethodEntry;
        method->flags = 0x40 * i;
        method->name = 4 + i;
        method->signature = 5;
        method->code = i;
        method->locals = -1;
        methods.append(method);
    }
    // The count word and two records of five words make 4 + 2 * 20 = 44 bytes. parsedSignature is
    // not among the words, so it is null after reading.
    ASSERT_EQ(methods.ioSize(), 44);
    std::vector<std::uint8_t> methodBytes(44);
    methods.ioWrite(methodBytes.data());
    MethodTable read;
    EXPECT_EQ(read.ioRead(methodBytes.data(), 44), 44);
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.at(1)->flags, 0x40);
    EXPECT_EQ(read.at(1)->name, 5);
    EXPECT_EQ(read.at(1)->locals, -1);
    EXPECT_EQ(read.at(1)->parsedSignature, nullptr);
    EXPECT_EQ(read.at(2), nullptr);
}

TEST(RecordTable, ACountPastTheBytesIsRefusedBeforeAnythingIsMade) {
    struct Row {
        std::uint32_t count;
        int available;
    };
    // A field record takes 16 bytes, so one needs 20 with the count and two need 36; both rows are
    // one byte short. The huge counts would overflow a 32-bit size, and the last row cannot even
    // hold the count.
    const Row rows[] = {{1, 19}, {2, 35}, {0x7FFFFFFF, 64}, {0xFFFFFFFF, 64}, {0, 3}};
    for (const Row& row : rows) {
        auto bytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(row.available));
        std::fill(bytes.get(), bytes.get() + row.available, 0);
        if (row.available >= 4) {
            sys_write_u32le(bytes.get(), row.count);
        }
        FieldTable table;
        EXPECT_EQ(table.ioRead(bytes.get(), row.available), IO_TRUNCATED) << row.count;
        EXPECT_EQ(table.count(), 0);
    }
    const std::uint8_t empty[] = {0, 0, 0, 0};
    FieldTable table;
    EXPECT_EQ(table.ioRead(empty, 4), 4);
    EXPECT_EQ(table.count(), 0);
}
