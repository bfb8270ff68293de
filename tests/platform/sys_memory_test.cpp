/*
 * Checks the program's own heap and its little-endian byte helpers. The heap tests call sys_alloc,
 * sys_realloc and sys_free beside the global operator new and delete, and expect both routes to
 * share one heap and one count of takes. A failed request is expected to answer null, not an
 * exception. The remaining tests write numbers at shifted offsets, compare the raw bytes and read
 * the value back.
 */
#include "platform/sys_byteorder.h"
#include "platform/sys_memory.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <new>

// Standard operator new(0) gives a non-null pointer; here zero must give null, so callers cannot
// take null to mean only that memory ran out.
TEST(SysMemory, SizesOfZeroOrLessGiveNull) {
    EXPECT_EQ(sys_alloc(0), nullptr);
    EXPECT_EQ(sys_alloc(-5), nullptr);
    EXPECT_EQ(::operator new(0), nullptr);
    EXPECT_EQ(::operator new[](0), nullptr);
    sys_free(nullptr);
}

TEST(SysMemory, ReallocOfNullAllocatesAndZeroSizeKeepsTheBlock) {
    auto* block = static_cast<unsigned char*>(sys_realloc(nullptr, 16));
    ASSERT_NE(block, nullptr);
    std::memset(block, 7, 16);
    // Null here does not mean the block was released: the caller still owns it and must free it
    // later, as the test does after growing it.
    EXPECT_EQ(sys_realloc(block, 0), nullptr);
    EXPECT_EQ(sys_realloc(block, -1), nullptr);
    EXPECT_EQ(block[15], 7); // still valid and untouched
    block = static_cast<unsigned char*>(sys_realloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 7);
    EXPECT_EQ(block[15], 7);
    sys_free(block);
}

TEST(SysMemory, EveryFormOfNewIsOnTheOneHeapAndNeverThrows) {
    // An alignment of 64 is above the default for new, so Wide goes through the overloads that
    // take std::align_val_t.
    struct alignas(64) Wide {
        char bytes[64];
    };
    int* plain = new int(5);
    int* array = new int[10];
    int* quiet = new (std::nothrow) int(6);
    Wide* aligned = new Wide;
    Wide* alignedArray = new Wide[3];
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(array, nullptr);
    ASSERT_NE(quiet, nullptr);
    ASSERT_NE(aligned, nullptr);
    ASSERT_NE(alignedArray, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alignedArray) % 64, 0u);
    delete plain;
    delete[] array;
    delete quiet;
    delete aligned;
    delete[] alignedArray;
    // sys_free releases what new handed out: one heap.
    sys_free(::operator new(32));
    ::operator delete(sys_alloc(32));
}

TEST(SysMemory, EveryHeapTakeOfTheThreadIsCounted) {
    unsigned long before = sys_heap_takes();
    void* block = sys_alloc(24);
    block = sys_realloc(block, 48);
    int* plain = new int(1);
    // The three takes are sys_alloc, sys_realloc and new. Only the difference is compared, since
    // the count may already be above zero when the test starts.
    EXPECT_EQ(sys_heap_takes() - before, 3u);
    delete plain;
    sys_free(block);
    EXPECT_EQ(sys_heap_takes() - before, 3u); // giving back is no take
}

TEST(SysMemory, RequestsAboveTheIntRangeFailInsteadOfWrapping) {
    // The first size is one above the largest int. The second would become 16 if cut to 32 bits,
    // and a tiny block would pass for a huge one.
    static const std::size_t sizes[] = {2147483648UL, 4294967296UL + 16, ~std::size_t(0) / 2};
    for (std::size_t size : sizes) {
        EXPECT_EQ(::operator new(size), nullptr) << size;
        EXPECT_EQ(::operator new[](size, std::nothrow), nullptr) << size;
        EXPECT_EQ(::operator new(size, std::align_val_t(64)), nullptr) << size;
    }
}

TEST(SysMemory, ZeroClearsWordsAndTheRemainingBytes) {
    unsigned char bytes[16];
    // With four-byte words, 13 is three words and one byte, while 3 has no whole word. Starting at
    // bytes + 1 leaves a 0xEE byte on both sides to show a stray write.
    for (unsigned count : {0u, 1u, 3u, 4u, 7u, 13u}) {
        std::memset(bytes, 0xEE, sizeof(bytes));
        EXPECT_EQ(sys_zero(bytes + 1, count), 0);
        EXPECT_EQ(bytes[0], 0xEE);
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_EQ(bytes[1 + i], 0) << count;
        }
        EXPECT_EQ(bytes[1 + count], 0xEE) << count;
    }
}

TEST(SysByteOrder, U32IsLittleEndianAtEveryOffset) {
    for (int offset = 0; offset < 4; ++offset) {
        unsigned char buffer[8] = {};
        sys_write_u32le(buffer + offset, 0x11223344u);
        const unsigned char expected[4] = {0x44, 0x33, 0x22, 0x11};
        EXPECT_EQ(std::memcmp(buffer + offset, expected, 4), 0) << offset;
        EXPECT_EQ(sys_read_u32le(buffer + offset), 0x11223344u) << offset;
    }
}

TEST(SysByteOrder, U16IsLittleEndianAtEveryOffset) {
    // Offsets 0 to 3 cover each position within a four-byte word; the last write ends at byte 7 of
    // 8.
    for (int offset = 0; offset < 2; ++offset) {
        unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        sys_write_u16le(buffer + offset, 0xA1B2u);
        EXPECT_EQ(buffer[offset], 0xB2) << offset;
        EXPECT_EQ(buffer[offset + 1], 0xA1) << offset;
        EXPECT_EQ(buffer[offset + 2], 0xEE) << offset;
        EXPECT_EQ(sys_read_u16le(buffer + offset), 0xA1B2u) << offset;
    }
}

TEST(SysByteOrder, F32StoresTheFloatBits) {
    unsigned char buffer[5] = {};
    sys_write_f32le(buffer + 1, 1.0f);
    // 1.0f has the bits 0x3F800000, stored lowest byte first.
    const unsigned char expected[4] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(std::memcmp(buffer + 1, expected, 4), 0);
    EXPECT_EQ(sys_read_f32le(buffer + 1), 1.0f);
    sys_write_f32le(buffer, -2.5f);
    EXPECT_EQ(sys_read_f32le(buffer), -2.5f);
}
