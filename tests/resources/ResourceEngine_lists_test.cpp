/*
 * Checks the three lists kept for each type: unloaded, in use and loaded. A record is in one of
 * them at a time, and each move appends it at the end, so the in-use list runs from least to most
 * recently used. touch moves a record there and notes the frame, while the other two moves leave
 * that frame alone.
 */
#include "resources/ResourceEngine.h"

#include "resources/Resource.h"
#include "tests/resources/ResourceTestEngine.h"

#include <vector>

namespace {

using TypeListTest = ResourceTest;

// Collects the records in list order, so that a comparison checks both membership and order.
std::vector<Resource*> list(uint32_t type, int which) {
    std::vector<Resource*> records;
    for (Resource* r = res_engine.firstInList(type, which); r != nullptr;
         r = ResourceEngine::nextInTypeList(r)) {
        records.push_back(r);
    }
    return records;
}

TEST_F(TypeListTest, TouchMovesARecordToTheEndOfItsInUseListOncePerFrame) {
    Resource* a = make(UC_MESH, 0x00010001);
    Resource* b = make(UC_MESH, 0x00010002);
    Resource* other = make(UC_TEXTURE, 0x00010003);
    world_frame_counter = 10;
    res_engine.touch(a);
    res_engine.touch(b);
    res_engine.touch(other);
    EXPECT_EQ(list(UC_MESH, RES_LIST_IN_USE), (std::vector<Resource*>{a, b}));
    EXPECT_EQ(list(UC_TEXTURE, RES_LIST_IN_USE), (std::vector<Resource*>{other}));
    EXPECT_TRUE(list(UC_MESH, RES_LIST_UNLOADED).empty());
    EXPECT_EQ(a->lastUsed, 10u);
    res_engine.touch(a); // same frame: nothing moves
    // A second move within the frame would have put a behind b.
    EXPECT_EQ(list(UC_MESH, RES_LIST_IN_USE), (std::vector<Resource*>{a, b}));
    world_frame_counter = 11;
    res_engine.touch(a);
    EXPECT_EQ(list(UC_MESH, RES_LIST_IN_USE), (std::vector<Resource*>{b, a}));
    EXPECT_EQ(a->lastUsed, 11u);

    // Moving to the loaded list keeps the last-used frame.
    res_engine.moveToLoaded(a);
    EXPECT_EQ(list(UC_MESH, RES_LIST_LOADED), (std::vector<Resource*>{a}));
    EXPECT_EQ(list(UC_MESH, RES_LIST_IN_USE), (std::vector<Resource*>{b}));
    EXPECT_EQ(a->lastUsed, 11u);
    res_engine.moveToUnloaded(b);
    EXPECT_EQ(list(UC_MESH, RES_LIST_UNLOADED), (std::vector<Resource*>{b}));
    EXPECT_TRUE(list(UC_MESH, RES_LIST_IN_USE).empty());
}

TEST_F(TypeListTest, ATouchAcrossTheCounterWrapStillCounts) {
    Resource* a = make(UC_MESH, 0x00010001);
    world_frame_counter = 0xFFFFFFFFu;
    res_engine.touch(a);
    // Leaving the in-use list first makes the next touch visible: if it were ignored, the record
    // would stay in the loaded list.
    res_engine.moveToLoaded(a);
    world_frame_counter = 0;
    // The old frame 0xFFFFFFFF is greater than the new frame 0, so touch has to ask whether the
    // frames differ, not whether the new one is later.
    res_engine.touch(a);
    EXPECT_EQ(list(UC_MESH, RES_LIST_IN_USE), (std::vector<Resource*>{a}));
    EXPECT_EQ(a->lastUsed, 0u);
}

} // namespace
