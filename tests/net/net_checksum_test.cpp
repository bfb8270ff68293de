/*
 * Checks net_checksum against worked values and against its formula, restated in the test:
 * starting from 1, each byte is xored in and the result multiplied by 11 modulo 65537.
 */
#include "net/net_checksum.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

TEST(NetChecksum, KnownRanges) {
    struct Row {
        std::vector<std::uint8_t> bytes;
        std::uint32_t checksum;
    };
    // For 01 02 03: (1^1)*11 = 0, (0^2)*11 = 22, (22^3)*11 = 231 = 0xE7. The last row ends with
    // 65536*11 mod 65537 = 65526.
    const Row rows[] = {
        {{}, 1},
        {{0x01, 0x02, 0x03}, 0x00E7},
        // c is 65536 before the last byte: the sum needs 17 bits.
        {{0x18, 0xE0, 0x50, 0xD0}, 0x10000},
        {{0x18, 0xE0, 0x50, 0xD0, 0x00}, 0xFFF6},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(net_checksum(row.bytes.data(), static_cast<int>(row.bytes.size())), row.checksum)
            << row.bytes.size();
    }
}

// Seeded random ranges against the formula as it is written.
TEST(NetChecksum, RandomRangesMatchTheFormula) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(11);
    for (int run = 0; run < 200; ++run) {
        std::vector<std::uint8_t> bytes(random() % 3000);
        std::uint32_t expected = 1;
        for (std::uint8_t& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
            expected = ((expected ^ byte) * 11u) % 65537u;
        }
        ASSERT_EQ(net_checksum(bytes.data(), static_cast<int>(bytes.size())), expected) << run;
    }
}
