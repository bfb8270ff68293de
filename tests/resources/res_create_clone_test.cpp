/*
 * Checks that cloning a record whose data cannot be copied returns null and leaves the record
 * count and the run-time ids unchanged.
 */
#include "resources/ResourceStatistics.h"
#include "tests/resources/TypeTestEngine.h"

namespace {

using Clone = TypeTest;

TEST_F(Clone, ATypeWhoseDataDoesNotCopyGivesNullAndLeavesNoRecord) {
    Resource* sound = make(UC_SOUND, 0x00010005);
    sound->setLoaded(1);
    Resource* type = make(UC_TGAME, 0x00010006);
    type->load(nullptr, 1.0f);
    int records = res_statistics.liveRecords;
    // Taking an id and giving it back shows which one is due next; getting it again at the end
    // proves that the failed clones kept none.
    uint32_t next = res_engine.allocRuntimeId();
    res_engine.freeRuntimeId(next);
    EXPECT_EQ(sound->clone(), nullptr);
    EXPECT_EQ(type->clone(), nullptr);
    EXPECT_EQ(res_statistics.liveRecords, records);
    EXPECT_EQ(res_engine.allocRuntimeId(), next);
}

} // namespace
