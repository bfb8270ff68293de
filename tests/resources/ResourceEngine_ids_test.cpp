#include "resources/ResourceEngine.h"

#include "tests/resources/ResourceTestEngine.h"

#include <vector>

namespace {

using RuntimeIdTest = ResourceTest;

TEST_F(RuntimeIdTest, IdsAreHandedOutFromTheTopOfEachBatchAndFreedOnesFirst) {
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF0080u);
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF007Fu);
    res_engine.freeRuntimeId(0xFFFF0080u);
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF0080u);
    // Ids below the run-time range and index 0 are not taken back.
    res_engine.freeRuntimeId(0x00010001u);
    res_engine.freeRuntimeId(0xFFFF0000u);
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF007Eu);
    for (int i = 0; i < 125; ++i) {
        res_engine.allocRuntimeId();
    }
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF0100u); // the second batch: 129 to 256
}

TEST_F(RuntimeIdTest, NoIdIsHandedOutTwiceAndTheRangeEndsWithZero) {
    std::vector<bool> seen(0x10000, false);
    for (int i = 0; i < 65535; ++i) {
        uint32_t id = res_engine.allocRuntimeId();
        ASSERT_GE(id, 0xFFFF0001u);
        ASSERT_FALSE(seen[id & 0xFFFF]) << std::hex << id;
        seen[id & 0xFFFF] = true;
    }
    // All 65535 live: no id wraps onto one in use.
    EXPECT_EQ(res_engine.allocRuntimeId(), 0u);
    EXPECT_EQ(res_engine.allocRuntimeId(), 0u);
    res_engine.freeRuntimeId(0xFFFF1234u);
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF1234u);
    EXPECT_EQ(res_engine.allocRuntimeId(), 0u);
}

} // namespace
