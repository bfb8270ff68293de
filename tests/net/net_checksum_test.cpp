#include "net/net_checksum.h"

#include <gtest/gtest.h>

TEST(NetChecksum, KnownRanges) {
    struct Row {
        std::vector<std::uint8_t> bytes;
        std::uint32_t checksum;
    };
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
