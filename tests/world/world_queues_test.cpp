/*
 * Checks how flushQueues works off what queueUnload and queueDestroy collected, reading the order
 * of steps from slot_log. A delete that an event handler queues during the flush is carried out
 * before the flush returns.
 */
#include "tests/world/WorldTest.h"

namespace {

using WorldQueues = WorldTest;

TEST_F(WorldQueues, UnloadsRunBeforeDeletesAndEachGetsEventTwoFirst) {
    Resource* typeRecord = nullptr;
    nativeType(&typeRecord);
    Resource* doomed = object(typeRecord);
    Resource* child = object(typeRecord, false, doomed);
    Resource* kept = object(typeRecord);
    data(doomed).eventMask = data(kept).eventMask = 2;
    // Saved now, because doomed is gone after the flush and its id can no longer be read from it.
    uint32_t doomedId = doomed->id;
    ResourceRef& toChild = ref(child);
    // Queued before the unload on purpose, so the log shows that the kind of request, not the
    // order of queueing, decides who goes first.
    world_game.queueDestroy(ref(doomed));
    world_game.queueUnload(ref(kept));
    world_game.flushQueues();
    // kept: event 2, then its native record is destroyed; then the same for doomed.
    ASSERT_GE(slot_log.size(), 4u);
    EXPECT_EQ(slot_log[0].slot, 11);
    EXPECT_EQ(slot_log[0].code, 2u);
    EXPECT_EQ(slot_log[0].object, kept->id);
    EXPECT_EQ(slot_log[1].slot, 4);
    EXPECT_EQ(slot_log[2].slot, 11);
    EXPECT_EQ(slot_log[2].object, doomedId);
    EXPECT_EQ(slot_log[3].slot, 4);
    EXPECT_FALSE(kept->isLoaded());
    EXPECT_EQ(res_engine.find(doomedId, 0), nullptr);
    // The child was never queued itself; it goes with its parent, and its handle falls to id 0.
    EXPECT_EQ(toChild.id(), 0u);
    EXPECT_EQ(world_game.unloadCount + world_game.deleteCount, 0);
}

TEST_F(WorldQueues, AnObjectQueuedByAnEventTwoHandlerDiesInTheSameFlush) {
    Resource* typeRecord = nullptr;
    RecordingType* type = nativeType(&typeRecord);
    Resource* first = object(typeRecord);
    Resource* second = object(typeRecord);
    data(first).eventMask = 2;
    uint32_t firstId = first->id;
    ResourceRef& toSecond = ref(second);
    type->hook = [&](const SlotCall& call) {
        // Matching firstId keeps the hook from queueing second again should another object get an
        // event.
        if (call.slot == 11 && call.object == firstId) {
            world_game.queueDestroy(toSecond);
        }
    };
    world_game.queueUnload(ref(first));
    world_game.flushQueues();
    EXPECT_EQ(toSecond.id(), 0u);
    EXPECT_EQ(world_game.deleteCount, 0);
}

} // namespace
