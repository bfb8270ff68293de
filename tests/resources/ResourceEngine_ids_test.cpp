#include "resources/ResourceEngine.h"

#include "resources/Resource.h"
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

// Giving an id back twice, or giving back one that was never handed out,
// lists nothing: every id still comes out once.
TEST_F(RuntimeIdTest, IdsGivenBackTwiceOrNeverHandedOutAreNotListedAgain) {
    uint32_t first = res_engine.allocRuntimeId();
    res_engine.freeRuntimeId(first);
    res_engine.freeRuntimeId(first);
    EXPECT_EQ(res_engine.allocRuntimeId(), first);
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF007Fu);
    res_engine.freeRuntimeId(0xFFFF0005u); // still waiting in the batch
    res_engine.freeRuntimeId(0xFFFF0100u); // of the batch not yet made
    std::vector<int> times(0x10000, 0);
    times[first & 0xFFFF] = times[0x7F] = 1;
    for (int i = 0; i < 400; ++i) {
        ++times[res_engine.allocRuntimeId() & 0xFFFF];
    }
    for (int index = 0; index < 0x10000; ++index) {
        ASSERT_LE(times[index], 1) << std::hex << index;
    }
    EXPECT_EQ(times[5], 1);
    EXPECT_EQ(times[0x100], 1);
}

// A record made with a run-time id it did not take from the engine holds it
// all the same: the id is not handed out until the record dies, and its death
// gives it back once. Records of the engine's own ids give theirs back once too,
// even when their creator gives the id back as well.
TEST_F(RuntimeIdTest, AnIdHeldByALiveRecordIsNeverHandedOut) {
    Resource* invented = make(UC_MESH, 0xFFFF0002u);
    ASSERT_NE(invented, nullptr);
    std::vector<Resource*> records;
    for (int i = 0; i < 127; ++i) {
        uint32_t id = res_engine.allocRuntimeId();
        ASSERT_NE(id, 0xFFFF0002u);
        records.push_back(make(UC_MESH, id));
    }
    EXPECT_EQ(records.back()->id, 0xFFFF0001u);
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF0100u); // the next batch
    delete invented;
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF0002u);

    uint32_t given = records.back()->id;
    delete records.back();
    res_engine.freeRuntimeId(given);
    EXPECT_EQ(res_engine.allocRuntimeId(), given);
    EXPECT_EQ(res_engine.allocRuntimeId(), 0xFFFF00FFu);
}

} // namespace
