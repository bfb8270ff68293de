/*
 * Drives the game world's control, drive and animate passes, its two listener slots and its time
 * scale, and checks each through counts and logs. Objects are registered with world_game, a pass
 * is run, and the calls that reached the native type or the script are read back from slot_log or
 * script_calls. The exact counts expected here rely on world_game and both logs starting empty for
 * each test. Changes made from inside a callback get tests of their own, since the pass is walking
 * its list at that moment.
 */
#include "platform/sys_clock.h"
#include "tests/world/WorldBodyTest.h"
#include "tests/world/WorldTest.h"

#include <cmath>

namespace {

using WorldPasses = WorldTest;

// Takes an id and not a Resource pointer, so it can still be asked about an object that has been
// destroyed. In the tests below slot 8 is the control call, 9 drive and 10 animate.
int calls_of(int slot, uint32_t object) {
    int n = 0;
    for (const SlotCall& call : slot_log) {
        // The conditional binds looser than == and &&, so 1 is added only when both slot and
        // object match.
        n += call.slot == slot && call.object == object ? 1 : 0;
    }
    return n;
}

// The order matters to the script test, which reads the logged calls by index as control, drive,
// animate.
void run_frame() {
    world_game.runControl(0.02f);
    world_game.runDrive(0.02f);
    world_game.runAnimate(0.016f);
}

TEST_F(WorldPasses, RegisterObjectJoinsTheListsItsGetInfoAsksFor) {
    Resource* typeRecord = nullptr;
    RecordingType* type = nativeType(&typeRecord);
    // The answers to 8 and 28 are what put the object in the control and animate lists; with no
    // answer given for drive, that count stays 0.
    type->answers = {{8, 1}, {28, 5}};
    Resource* a = object(typeRecord);
    world_game.registerObject(ref(a));
    EXPECT_EQ(world_game.controlCount, 1);
    EXPECT_EQ(world_game.driveCount, 0);
    EXPECT_EQ(world_game.animateCount, 1);
    // Dropping whatever registration logged makes slot_log[0] below the frame's first call, the
    // control call with step 0.02.
    slot_log.clear();
    run_frame();
    EXPECT_EQ(calls_of(8, a->id), 1);
    EXPECT_EQ(calls_of(9, a->id), 0);
    EXPECT_EQ(calls_of(10, a->id), 1);
    EXPECT_FLOAT_EQ(slot_log[0].dt, 0.02f);
}

TEST_F(WorldPasses, RegisteringTwiceGivesTwoCallsAndOtherKindsNothing) {
    Resource* typeRecord = nullptr;
    nativeType(&typeRecord);
    Resource* a = object(typeRecord);
    // The result is the list's length after the append. Duplicates are kept as separate nodes, so
    // the results are 1, then 2, and one pass calls the object twice.
    EXPECT_EQ(world_game.registerCallback(ref(a), WORLD_PASS_DRIVE), 1);
    EXPECT_EQ(world_game.registerCallback(ref(a), WORLD_PASS_DRIVE), 2);
    // 7 names no pass, so nothing is appended and the result is 0.
    EXPECT_EQ(world_game.registerCallback(ref(a), 7), 0);
    EXPECT_EQ(world_game.controlCount + world_game.animateCount, 0);
    world_game.runDrive(0.02f);
    EXPECT_EQ(calls_of(9, a->id), 2);
}

TEST_F(WorldPasses, UpdateableIsClearDuringTheCallAndRestoredAfter) {
    Resource* typeRecord = nullptr;
    nativeType(&typeRecord);
    Resource* a = object(typeRecord);
    // The flag is set beforehand, so the last check can tell a restored flag from one that was
    // merely left clear.
    a->flags |= RIF_UPDATEABLE;
    world_game.registerCallback(ref(a), WORLD_PASS_CONTROL);
    world_game.registerCallback(ref(a), WORLD_PASS_ANIMATE);
    world_game.runControl(0.02f);
    world_game.runAnimate(0.02f);
    ASSERT_EQ(slot_log.size(), 2u);
    EXPECT_FALSE(slot_log[0].updateable);
    EXPECT_FALSE(slot_log[1].updateable);
    EXPECT_NE(a->flags & RIF_UPDATEABLE, 0u);
}

TEST_F(WorldPasses, ScriptOnlyObjectsGetTheScriptMethods) {
    // With no native type behind the record, the passes have to go through the script methods.
    Resource* script = typeWith(nullptr);
    Resource* a = object(script, true);
    for (int kind : {WORLD_PASS_CONTROL, WORLD_PASS_DRIVE, WORLD_PASS_ANIMATE}) {
        world_game.registerCallback(ref(a), kind);
    }
    run_frame();
    ASSERT_EQ(script_calls.calls.size(), 3u);
    EXPECT_EQ(script_calls.calls[0].method, "control");
    ASSERT_EQ(script_calls.calls[0].arguments.size(), 1u);
    EXPECT_EQ(script_calls.calls[0].arguments[0].tag, WORLD_ARG_FLOAT);
    EXPECT_FLOAT_EQ(script_calls.calls[0].arguments[0].real, 0.02f);
    EXPECT_EQ(script_calls.calls[1].method, "drive");
    // Only control hands its step on to the script; drive and animate call without arguments
    // although their passes are given a step too.
    EXPECT_TRUE(script_calls.calls[1].arguments.empty());
    EXPECT_EQ(script_calls.calls[2].method, "animate");
    EXPECT_TRUE(script_calls.calls[2].arguments.empty());
    // Comparing addresses shows that the script works on the object's own data and not on a copy.
    EXPECT_EQ(script_calls.calls[0].data, &data(a));
}

TEST_F(WorldPasses, UnregisterThenRegisterInOneFrameCallsTheNewNodeOnly) {
    Resource* typeRecord = nullptr;
    nativeType(&typeRecord);
    Resource* a = object(typeRecord);
    world_game.registerCallback(ref(a), WORLD_PASS_CONTROL);
    world_game.unregisterCallback(ref(a), WORLD_PASS_CONTROL);
    // The result is 2 because the unregistered node stays in the list until a pass reaches it; the
    // pass below drops it, which brings the count to 1.
    EXPECT_EQ(world_game.registerCallback(ref(a), WORLD_PASS_CONTROL), 2);
    world_game.runControl(0.02f);
    EXPECT_EQ(calls_of(8, a->id), 1);
    EXPECT_EQ(world_game.controlCount, 1);
}

TEST_F(WorldPasses, AnObjectDestroyedDuringThePassIsNeverCalled) {
    Resource* typeRecord = nullptr;
    RecordingType* type = nativeType(&typeRecord);
    Resource* a = object(typeRecord);
    Resource* b = object(typeRecord);
    // The id is saved now because b is deleted before the counts are checked.
    uint32_t bId = b->id;
    world_game.registerCallback(ref(a), WORLD_PASS_CONTROL);
    world_game.registerCallback(ref(b), WORLD_PASS_CONTROL);
    type->hook = [&](const SlotCall& call) {
        // The null test on b makes the destruction happen once, although a is called again in the
        // second pass.
        if (call.slot == 8 && call.object == a->id && b != nullptr) {
            world_game.queueDestroy(ref(b));
            b = nullptr;
            // Flushing here destroys b in the middle of the pass, while its node is still ahead in
            // the list.
            world_game.flushQueues();
        }
    };
    world_game.runControl(0.02f);
    world_game.runControl(0.02f);
    EXPECT_EQ(calls_of(8, bId), 0);
    EXPECT_EQ(calls_of(8, a->id), 2);
    EXPECT_EQ(world_game.controlCount, 1);
}

TEST_F(WorldPasses, ANodeAppendedWhileTheLastIsCalledWaitsForTheNextPass) {
    Resource* typeRecord = nullptr;
    RecordingType* type = nativeType(&typeRecord);
    Resource* a = object(typeRecord);
    Resource* b = object(typeRecord);
    world_game.registerCallback(ref(a), WORLD_PASS_CONTROL);
    bool added = false;
    type->hook = [&](const SlotCall& call) {
        // Without the added flag every later control call would append another node for b.
        if (call.slot == 8 && !added) {
            added = true;
            world_game.registerCallback(ref(b), WORLD_PASS_CONTROL);
        }
    };
    world_game.runControl(0.02f);
    // The pass settles what follows a node before calling it, so a node appended during the last
    // call is first reached by the next pass.
    EXPECT_EQ(calls_of(8, b->id), 0);
    world_game.runControl(0.02f);
    EXPECT_EQ(calls_of(8, b->id), 1);
}

TEST_F(WorldPasses, TheAnimateListKeepsNodesThatAreNoGameObjectAndDropsEmptyOnes) {
    Resource* typeRecord = nullptr;
    nativeType(&typeRecord);
    Resource* a = object(typeRecord);
    // This record is a live resource but no game object, so its node is kept without being called.
    Resource* notObject = record(UC_TGAME);
    world_game.registerCallback(ref(notObject), WORLD_PASS_ANIMATE);
    world_game.registerCallback(ref(a), WORLD_PASS_ANIMATE);
    world_game.runAnimate(0.02f);
    EXPECT_EQ(world_game.animateCount, 2);
    EXPECT_EQ(calls_of(10, a->id), 1);
    // Deleting the record empties the node's handle, and the next pass removes the node: the count
    // goes from 2 to 1.
    delete notObject;
    world_game.runAnimate(0.02f);
    EXPECT_EQ(world_game.animateCount, 1);
    EXPECT_EQ(calls_of(10, a->id), 2);
}

TEST_F(WorldPasses, ListenerSlots) {
    Resource* typeRecord = nullptr;
    nativeType(&typeRecord);
    Resource* first = object(typeRecord);
    Resource* second = object(typeRecord);
    Resource* third = object(typeRecord);
    world_game.addListener(ref(first));
    world_game.addListener(ref(first));
    EXPECT_EQ(world_game.listenerCount, 1);
    world_game.addListener(ref(second));
    // Both slots are taken, so the third listener is turned away and the count stays 2.
    world_game.addListener(ref(third));
    EXPECT_EQ(world_game.listenerCount, 2);
    EXPECT_EQ(world_game.listeners[1].physics.id(), second->id);
    // Removing slot 0 promotes slot 1.
    EXPECT_EQ(world_game.removeListener(ref(first)), 1);
    EXPECT_EQ(world_game.listeners[0].physics.id(), second->id);
    // Id 0 is what an empty handle gives.
    EXPECT_EQ(world_game.listeners[1].physics.id(), 0u);
    // A slot whose instance died is freed by the refresh.
    world_game.addListener(ref(third));
    delete second;
    world_game.refreshListeners();
    EXPECT_EQ(world_game.listenerCount, 1);
    // The third listener sat in slot 1 and moves down when slot 0 is freed.
    EXPECT_EQ(world_game.listeners[0].physics.id(), third->id);
}

using WorldListenerPoses = WorldBodyTest;

// The comparison is exact because a refresh copies the pose without computing anything.
void expect_pose(const ListenerSlot& slot, const Vector3& position, const Matrix3& rotation) {
    EXPECT_EQ(slot.position[0], position.x);
    EXPECT_EQ(slot.position[1], position.y);
    EXPECT_EQ(slot.position[2], position.z);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(slot.rotation[r][c], rotation.m[r][c]) << r << "," << c;
        }
    }
}

TEST_F(WorldListenerPoses, EachRefreshCopiesTheBodysCurrentPoseAndAGoneBodyFreesItsSlot) {
    static const float quarterTurn[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    Matrix3 turned = rotationOf(quarterTurn);
    Matrix3 identity;
    identity.setIdentity();
    RigidBody* camera = nullptr;
    Resource* cameraInstance = placedBody({1, 2, 3}, turned, &camera);
    Resource* carInstance = placedBody({4, 5, 6}, identity);
    world_game.addListener(ref(cameraInstance));
    world_game.addListener(ref(carInstance));
    world_game.refreshListeners();
    // The body keeps the rotation it rebuilt from its quaternion.
    Matrix3 cameraRotation = camera->state().rotation;
    expect_pose(world_game.listeners[0], {1, 2, 3}, cameraRotation);
    expect_pose(world_game.listeners[1], {4, 5, 6}, identity);

    // The state is written directly and no physics step runs, so the new position can reach the
    // slot only through the refresh.
    camera->state().position.set(7, 8, 9);
    world_game.refreshListeners();
    expect_pose(world_game.listeners[0], {7, 8, 9}, cameraRotation);

    // The camera's body dies: its slot keeps the last pose, its instance is
    // queued, and once it is gone the slot goes and the car's moves up.
    phys_world->destroyBody(camera);
    world_game.refreshListeners();
    EXPECT_EQ(world_game.listenerCount, 2);
    expect_pose(world_game.listeners[0], {7, 8, 9}, cameraRotation);
    EXPECT_EQ(world_game.deleteCount, 1);
    world_game.flushQueues();
    world_game.refreshListeners();
    ASSERT_EQ(world_game.listenerCount, 1);
    EXPECT_EQ(world_game.listeners[0].physics.id(), carInstance->id);
    world_game.refreshListeners();
    expect_pose(world_game.listeners[0], {4, 5, 6}, identity);
}

TEST_F(WorldPasses, TheTimeScaleKeepsSimulatedTimeWithoutAJump) {
    phys_world->time = 10.0f;
    // The result is the previous scale. With 10 s simulated, scale 2 puts timeBase 5 s before now,
    // so (now - timeBase) * 2 is still 10; the tolerance covers the real time that passes between
    // the two clock reads.
    EXPECT_EQ(world_game.setTimeScale(2.0f), 1.0f);
    float now = static_cast<float>(sys_time_ms() / 1000.0);
    EXPECT_NEAR((now - world_game.timeBase) * 2.0f, 10.0f, 0.05f);
    // At scale 0 no base could reproduce the simulated time, so the base is set to the current
    // time.
    EXPECT_EQ(world_game.setTimeScale(0.0f), 2.0f);
    now = static_cast<float>(sys_time_ms() / 1000.0);
    EXPECT_NEAR(world_game.timeBase, now, 0.05f);
}

} // namespace
