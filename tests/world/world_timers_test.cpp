/*
 * These tests queue timers with GameRef::addTimer, set the physics clock by hand and call
 * world_game.runTimers to deliver what is due. Deliveries to native types are read back from
 * slot_log and those to script objects from script_calls, while timerCount shows which timers stay
 * queued.
 */
#include "platform/sys_memory.h"
#include "platform/sys_token.h"
#include "tests/world/WorldTest.h"
#include "world/GameRef.h"
#include "world/world_timers.h"

#include <string>

namespace {

using WorldTimers = WorldTest;

TEST_F(WorldTimers, ADueTimerFiresOnceWithItsLowCodeBitsAndAOneShotGoes) {
    Resource* typeRecord = nullptr;
    RecordingType* type = nativeType(&typeRecord);
    type->answers = {};
    Resource* a = object(typeRecord);
    data(a).eventMask = 0xFFFFFFFFu;
    phys_world->time = 2.5f;
    // The time is absolute: with the clock at 2.5 this timer is due at once, while the one for 3.0
    // stays queued. The code arrives as 128, so the 0x60000000 bits are stripped on the way.
    ASSERT_EQ(GameRef::addTimer(ref(a), 2.5f, WORLD_ONE_SHOT | 0x60000080u, 7, nullptr), 1);
    ASSERT_EQ(GameRef::addTimer(ref(a), 3.0f, WORLD_ONE_SHOT | 128u, 8, nullptr), 1);
    EXPECT_EQ(world_game.timerCount, 2);
    world_game.runTimers();
    ASSERT_EQ(slot_log.size(), 1u);
    EXPECT_EQ(slot_log[0].slot, 11);
    EXPECT_EQ(slot_log[0].code, 128u);
    EXPECT_EQ(slot_log[0].argument, 7);
    EXPECT_EQ(slot_log[0].sender, 0u);
    EXPECT_EQ(world_game.timerCount, 1);
    // The clock has not moved, so a one-shot still queued would fire again here.
    world_game.runTimers();
    EXPECT_EQ(slot_log.size(), 1u);
}

TEST_F(WorldTimers, APeriodicTimerFiresAtMostOncePerPass) {
    Resource* typeRecord = nullptr;
    nativeType(&typeRecord);
    Resource* a = object(typeRecord);
    data(a).eventMask = 128;
    GameRef::addTimer(ref(a), 0.0f, 128u, 0, nullptr);
    // Due at 0 with a period of 0.1, the timer is about ten periods behind at clock 1.0, yet each
    // pass delivers a single call.
    static_cast<TimerNode*>(world_game.timerList.first())->period = 0.1f;
    phys_world->time = 1.0f;
    world_game.runTimers();
    world_game.runTimers();
    EXPECT_EQ(slot_log.size(), 2u);
    EXPECT_EQ(world_game.timerCount, 1);
}

TEST_F(WorldTimers, ATimerOfADeadTargetGoesAndFreesItsBlock) {
    Resource* typeRecord = nullptr;
    nativeType(&typeRecord);
    Resource* a = object(typeRecord);
    void* block = sys_alloc(16);
    int32_t token = sys_token_of(block, TOKEN_OTHER);
    // With WORLD_OWNED_BLOCK the argument is the token of a block that the timer must free when it
    // goes, even if it never fires.
    GameRef::addTimer(ref(a), 5.0f, WORLD_ONE_SHOT | WORLD_OWNED_BLOCK | 128u, token, nullptr);
    delete a;
    world_game.runTimers();
    EXPECT_EQ(world_game.timerCount, 0);
    EXPECT_EQ(sys_token_get(token, TOKEN_OTHER), nullptr);
    // Only slot 11, where timer events arrive, is ruled out; other slots may have logged calls.
    for (const SlotCall& call : slot_log) {
        EXPECT_NE(call.slot, 11);
    }
}

TEST_F(WorldTimers, ScriptTimersArriveAsGameRefCodeAndIntInTheNamedMethod) {
    Resource* a = object(typeWith(nullptr), true);
    data(a).eventMask = 128;
    std::string longName(300, 'm');
    GameRef::addTimer(ref(a), 0.0f, WORLD_ONE_SHOT | 128u, -3, longName.c_str());
    // The node keeps at most 255 characters of the method name, so the 300 given here are cut.
    EXPECT_EQ(std::string(static_cast<TimerNode*>(world_game.timerList.first())->method).size(),
              255u);
    world_game.runTimers();
    ASSERT_EQ(script_calls.calls.size(), 1u);
    const ScriptCall& call = script_calls.calls[0];
    EXPECT_EQ(call.method, longName.substr(0, 255));
    ASSERT_EQ(call.arguments.size(), 3u);
    EXPECT_EQ(call.arguments[0].tag, WORLD_ARG_OBJECT);
    // No sender is involved, so the object argument is there but null.
    EXPECT_EQ(call.arguments[0].object, nullptr);
    EXPECT_EQ(call.arguments[1].integer, 128);
    EXPECT_EQ(call.arguments[2].tag, WORLD_ARG_INT);
    EXPECT_EQ(call.arguments[2].integer, -3);
}

TEST_F(WorldTimers, AnUnresolvedHandleAddsNothing) {
    ResourceRef empty;
    EXPECT_EQ(GameRef::addTimer(empty, 1.0f, 128u, 0, nullptr), 0);
    EXPECT_EQ(world_game.timerCount, 0);
}

} // namespace
