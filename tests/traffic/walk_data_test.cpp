// Walk texts decoded and walk data read: letters, lengths and the counts
// that must fit the bytes.
#include "traffic/walk_data.h"

#include "tests/fixtures/walk_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Decodes into a buffer of the full permitted size, then trims it to the returned length. A
// refusal returns -1, which becomes an empty vector here; cast straight to size_t it would ask for
// an enormous one.
std::vector<uint8_t> decoded(const std::string& text, int* length) {
    std::vector<uint8_t> out(TRAFFIC_WALK_DATA_SIZE);
    *length = traffic_walk_decode(text.c_str(), out.data(), TRAFFIC_WALK_DATA_SIZE);
    out.resize(*length > 0 ? static_cast<size_t>(*length) : 0);
    return out;
}

// The two rooms' kind of data: a square with a doorway and two neighbours.
WalkTextBytes square() {
    WalkTextBytes data;
    const int32_t doorways[4] = {-1, 2, -1, -1};
    data.room(1.0f, 2.0f, 10.0f, doorways, {1, 2});
    return data;
}

// The first eight letters yield no bytes. After them each pair of letters from A to P makes one
// byte, high half first: P is 15 and A is 0, so PA gives 0xF0 and AP gives 0x0F.
TEST(WalkData, TextsDecodeToBytesOrAreRefused) {
    struct Row {
        std::string text;
        int length; // -1: refused
        std::vector<uint8_t> bytes;
    };
    const Row rows[] = {
        {"AAAAAAAAPA", 1, {0xF0}},
        {"PPPPPPPPAPPA", 2, {0x0F, 0xF0}},
        {"AAAAAAAAPAB", 1, {0xF0}}, // the dangling letter is skipped
        {"AAAAAAAA", 0, {}},
        {"AAAA", 0, {}},
        {"", 0, {}},
        {"AAAAAAAAPQ", -1, {}},
        {"AAAAAAAApa", -1, {}},
        {"AAAAAAA1PA", -1, {}}, // the leading letters are letters too
        {"AAAAAAAAP ", -1, {}},
        {"AAAAAAAAPAQ", -1, {}}, // a dangling letter is still a letter
        {std::string(8, 'A') + std::string(2 * TRAFFIC_WALK_DATA_SIZE, 'B'), TRAFFIC_WALK_DATA_SIZE,
         std::vector<uint8_t>(TRAFFIC_WALK_DATA_SIZE, 0x11)},
        {std::string(8, 'A') + std::string(2 * TRAFFIC_WALK_DATA_SIZE + 2, 'B'), -1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 16));
        int length = 0;
        std::vector<uint8_t> bytes = decoded(row.text, &length);
        EXPECT_EQ(length, row.length);
        if (row.length >= 0) {
            EXPECT_EQ(bytes, row.bytes);
        }
    }
}

TEST(WalkData, TheFieldsReadBackAndTheArraysLieInsideTheBytes) {
    WalkTextBytes data = square();
    WalkData read;
    ASSERT_EQ(traffic_walk_read(data.bytes.data(), int(data.bytes.size()), &read), 0);
    EXPECT_EQ(read.originX, 1.0f);
    EXPECT_EQ(read.originZ, 2.0f);
    EXPECT_EQ(read.edgeCount, 4u);
    EXPECT_EQ(read.neighbourCount, 2u);
    EXPECT_EQ(read.edges, data.bytes.data() + 24);
    // Edges are 20 bytes apart with the doorway at byte 16 of each, so this reads edge 1, whose
    // doorway square() set to 2.
    EXPECT_EQ(traffic_walk_i32(read.edges + 20 + 16), 2);
    EXPECT_EQ(traffic_walk_i32(read.neighbours + 4), 2);
    // Two neighbour keys of 4 bytes each end exactly at the last byte.
    EXPECT_EQ(read.neighbours + 8, data.bytes.data() + data.bytes.size());
}

TEST(WalkData, DataShorterThanItsCountsOrWithANonFiniteNumberIsRefused) {
    WalkTextBytes data = square();
    WalkData read;
    // Cut at every byte.
    for (size_t cut = 0; cut < data.bytes.size(); ++cut) {
        // The cuts run from no bytes at all to one byte short of the full size, which the test
        // above accepts.
        EXPECT_EQ(traffic_walk_read(data.bytes.data(), int(cut), &read), -1) << cut;
    }
    struct Row {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    float nan = std::numeric_limits<float>::quiet_NaN();
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    // Offset 20 holds the edge count, and 24 + 80 the neighbour count behind four 20-byte edges.
    // The wrapping count is chosen so that 0xCCCCCCCD * 20 leaves just 4 in 32 bits, which a size
    // check done in 32 bits would accept.
    const Row rows[] = {
        {"edge count past the bytes", 20, 5},
        {"edge count that wraps 32 bits", 20, 0xCCCCCCCDu},
        {"neighbour count past the bytes", 24 + 80, 3},
        {"huge neighbour count", 24 + 80, 0xFFFFFFFFu},
        {"NaN origin", 0, nanBits},
        {"infinite plane", 16, 0x7F800000u},
        {"NaN edge corner", 24 + 20 + 8, nanBits},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row alters a new copy, so a refusal comes from that row's value alone.
        WalkTextBytes forged = data;
        for (int i = 0; i < 4; ++i) {
            // Writes the value lowest byte first: the count 5 becomes the bytes 5, 0, 0, 0.
            forged.bytes[row.offset + i] = uint8_t(row.value >> (8 * i));
        }
        EXPECT_EQ(traffic_walk_read(forged.bytes.data(), int(forged.bytes.size()), &read), -1);
    }
    // Extra bytes after the keys are not read.
    data.u32(77);
    EXPECT_EQ(traffic_walk_read(data.bytes.data(), int(data.bytes.size()), &read), 0);
}

} // namespace
