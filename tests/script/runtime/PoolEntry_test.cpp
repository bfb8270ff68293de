/*
 * Checks how single constant pool entries are turned into bytes and back, against byte rows
 * written out by hand. ioSize gives the buffer size that ioWrite needs, and ioRead returns the
 * bytes it used or IO_TRUNCATED when the input is too short. The tag itself is not part of these
 * bytes, so the reading entry must be constructed with the right one.
 */
#include "script/runtime/PoolEntry.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct PayloadRow {
    int tag;
    std::int32_t a;
    std::int32_t b;
    std::vector<std::uint8_t> bytes;
};

} // namespace

// Each tag's payload, written and read back; a resource reference writes b
// first.
TEST(PoolEntry, PayloadsAreLittleEndianWordsPerTag) {
    // The integer and float rows have a single word, holding only a. Negative zero shows that a
    // float's bits are kept as they are: 0x80000000 becomes 00 00 00 80.
    const PayloadRow rows[] = {
        {CPN_INTEGER, -2, 0, {0xFE, 0xFF, 0xFF, 0xFF}},
        {CPN_FLOAT, std::bit_cast<std::int32_t>(-0.0f), 0, {0x00, 0x00, 0x00, 0x80}},
        {CPN_RESREF, 0x1234, 7, {0x07, 0, 0, 0, 0x34, 0x12, 0, 0}},
        {CPN_CLASS, 3, -1, {0x03, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {CPN_FIELDREF, 4, 5, {0x04, 0, 0, 0, 0x05, 0, 0, 0}},
        {CPN_NAMETYPE, 1, 2, {0x01, 0, 0, 0, 0x02, 0, 0, 0}},
    };
    for (const PayloadRow& row : rows) {
        SCOPED_TRACE(row.tag);
        PoolEntry entry(row.tag);
        entry.a = row.a;
        entry.b = row.b;
        // This value must not reach the bytes: the entry read back below has c at -1, not 9.
        entry.c = 9;
        ASSERT_EQ(entry.ioSize(), static_cast<int>(row.bytes.size()));
        std::vector<std::uint8_t> written(row.bytes.size());
        EXPECT_EQ(entry.ioWrite(written.data()), entry.ioSize());
        EXPECT_EQ(written, row.bytes);

        PoolEntry read(row.tag);
        EXPECT_EQ(read.ioRead(row.bytes.data(), static_cast<int>(row.bytes.size())),
                  entry.ioSize());
        EXPECT_EQ(read.a, row.a);
        EXPECT_EQ(read.b, row.tag == CPN_INTEGER || row.tag == CPN_FLOAT ? 0 : row.b);
        EXPECT_EQ(read.c, -1) << "a field reference is read unresolved";

        // One byte short is refused without reading it.
        auto exact = std::make_unique<std::uint8_t[]>(row.bytes.size() - 1);
        // The block is exactly as long as the length passed on, so a memory checker would notice a
        // read past it.
        std::copy(row.bytes.begin(), row.bytes.end() - 1, exact.get());
        PoolEntry cut(row.tag);
        EXPECT_EQ(cut.ioRead(exact.get(), static_cast<int>(row.bytes.size()) - 1), IO_TRUNCATED);
    }
}

TEST(PoolEntry, AUtf8IsItsLengthItsBytesAndAZero) {
    PoolEntry entry(CPN_UTF8);
    // The length is passed because the text holds a zero in its middle. The size is 4 for the
    // length, 3 for the text and 1 for the closing zero.
    ASSERT_EQ(entry.setText("a\0b", 3), 0);
    const std::vector<std::uint8_t> expected = {3, 0, 0, 0, 'a', 0, 'b', 0};
    ASSERT_EQ(entry.ioSize(), 8);
    std::vector<std::uint8_t> written(8);
    entry.ioWrite(written.data());
    EXPECT_EQ(written, expected);

    PoolEntry read(CPN_UTF8);
    EXPECT_EQ(read.ioRead(expected.data(), 8), 8);
    EXPECT_EQ(read.b, 3);
    EXPECT_EQ(std::vector<char>(read.text, read.text + 4), std::vector<char>({'a', 0, 'b', 0}));

    // A length past the bytes given, up to the largest one, is refused.
    static const std::uint32_t kLengths[] = {4, 0x7FFFFFFF, 0xFFFFFFFF};
    // Eight bytes leave room for a text of at most 3 after the length word and the closing zero,
    // so 4 is one too many. The two large values would overflow or turn negative in a signed sum.
    // The text must stay null after the refusal.
    for (std::uint32_t length : kLengths) {
        std::uint8_t bytes[8] = {static_cast<std::uint8_t>(length),
                                 static_cast<std::uint8_t>(length >> 8),
                                 static_cast<std::uint8_t>(length >> 16),
                                 static_cast<std::uint8_t>(length >> 24),
                                 'a',
                                 'b',
                                 'c',
                                 0};
        PoolEntry damaged(CPN_UTF8);
        EXPECT_EQ(damaged.ioRead(bytes, 8), IO_TRUNCATED) << length;
        EXPECT_EQ(damaged.text, nullptr);
    }
    PoolEntry tiny(CPN_UTF8);
    EXPECT_EQ(tiny.ioRead(expected.data(), 4), IO_TRUNCATED);
}

TEST(PoolEntry, OnlyTheSevenTagsAreKnown) {
    for (std::uint32_t tag = 0; tag < 10; ++tag) {
        // The known tags are 0 to 5 and 7, with a gap at 6.
        EXPECT_EQ(PoolEntry::isKnownTag(tag), tag != 6 && tag <= 7) << tag;
    }
    EXPECT_FALSE(PoolEntry::isKnownTag(0xFFFFFFFF));
}
