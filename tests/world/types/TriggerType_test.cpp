// Triggers: their sensor body, the count of bodies inside, and moving them
// with the packs every writer sends.
#include "physics/RigidBody.h"
#include "platform/ArgPack.h"
#include "resources/PhysicsInstanceData.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/PhysicsRef.h"
#include "world/types/TriggerType.h"

namespace {

// Holds the trigger made last together with its type and native record. The helpers below work on
// that one, so triggerOf has to run before them.
class Trigger : public WorldTypesTest {
public:
    // May be called several times in a test: each call points the members at the new trigger, and
    // the earlier ones stay in the world until TearDown.
    Resource* triggerOf(const std::string& params) {
        type = static_cast<TriggerType*>(typeOfEntry(23));
        trigger = spawn(entry(packageId(23)), params);
        instance = recordOf<TriggerInstance>(trigger);
        return trigger;
    }
    // Looked up anew on each call, so it follows the current trigger. It is null when the physics
    // instance gives no data, which shape() does not allow for.
    RigidBody* body() {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(instance->physics);
        return data != nullptr ? data->body.get<RigidBody>() : nullptr;
    }
    CollisionShape* shape() { return body()->bodyDefinition()->collisionShape(); }
    void send(uint32_t code) {
        ResourceRef target;
        target.bind(trigger);
        world_game.sendEvent(target, nullptr, code, 0, nullptr);
    }

    TriggerType* type = nullptr;
    Resource* trigger = nullptr;
    TriggerInstance* instance = nullptr;
};

TEST_F(Trigger, APositionAloneMakesASensorSphereOfRadiusTen) {
    triggerOf("1,2,3,0,0,0");
    RigidBody* sensor = body();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(shape()->type, SHAPE_SPHERE);
    EXPECT_EQ(shape()->radius, 10.0f);
    EXPECT_EQ(sensor->state().position.y, 2.0f);
    // A trigger stands still and only reports touches: the dynamic flag is clear, and all three of
    // the sensor flags must be set together, hence the comparison with the whole mask.
    EXPECT_EQ(sensor->flags & RB_DYNAMIC, 0u);
    EXPECT_EQ(sensor->flags & (RB_TOUCHONLY | RB_SENSOR | RB_WHOLEBODY),
              RB_TOUCHONLY | RB_SENSOR | RB_WHOLEBODY);
    BodyDefinition* definition = sensor->bodyDefinition();
    EXPECT_NE(definition->flags & BD_NOTRIANGLES, 0u);
    EXPECT_EQ(definition->flags & BD_MASSLESS, 0u);
    // The record keeps hold of the definition because the trigger has to free it when it is
    // destroyed.
    EXPECT_EQ(instance->definition.target(), definition);
    EXPECT_EQ(data(trigger).eventMask, WORLD_TRIGGER_EVENT_MASK);
    EXPECT_EQ(type->loadCount, 1);

    // After the pose come the shape word and three sizes. For "box,1,2,3" they are half extents,
    // so y is 2.
    triggerOf("0,0,0,0,0,0,box,1,2,3");
    EXPECT_EQ(shape()->type, SHAPE_BOX);
    EXPECT_EQ(shape()->boxHalfExtents.y, 2.0f);
    triggerOf("0,0,0,0,0,0,rod,1,2,0");
    EXPECT_EQ(shape()->type, SHAPE_CAPSULE_Z);
}

TEST_F(Trigger, TouchesMinusTouchEndsCountTheBodiesInside) {
    triggerOf("0,0,0,0,0,0");
    // Code 32 adds a body and code 64 takes one away: 1 + 1 - 1 leaves 1. Code 1 then must not
    // change the count.
    send(32);
    send(32);
    send(64);
    EXPECT_EQ(instance->inside, 1);
    send(1);
    EXPECT_EQ(instance->inside, 1);
    ResourceRef handle;
    handle.bind(trigger);
    // Question 22 returns the count of bodies inside; 2 and 7 are answered with 0 even while a
    // body is there.
    EXPECT_EQ(world_game.getInfo(handle, 22, 0), 1);
    EXPECT_EQ(world_game.getInfo(handle, 2, 0), 0);
    EXPECT_EQ(world_game.getInfo(handle, 7, 0), 0);
}

// The pose comes first and the radius last: the script's six values and the
// bot's sensor pack of seven.
TEST_F(Trigger, AMoveTakesThePoseFirstAndANewRadiusLast) {
    triggerOf("0,0,0,0,0,0");
    RigidBody* sensor = body();
    // The body has two states. Each gets a motion here, so the loop below fails if a move clears
    // only the current one.
    sensor->state().velocity.set(1, 1, 1);
    sensor->otherState().angularVelocity.set(2, 2, 2);
    ArgPack sensorPack;
    // Six pose values and then the radius: the sphere goes to 5,6,7 and shrinks from 10 to 4, with
    // a bounding radius of 4.05.
    sensorPack.build("fffffff", 5.0, 6.0, 7.0, 0.0, 0.0, 0.0, 4.0);
    type->reCreate(instance, &sensorPack);
    EXPECT_EQ(sensor->state().position.x, 5.0f);
    EXPECT_EQ(sensor->state().position.z, 7.0f);
    EXPECT_EQ(shape()->radius, 4.0f);
    EXPECT_FLOAT_EQ(shape()->boundingRadius, 4.05f);
    for (const BodyState& state : sensor->states) {
        EXPECT_EQ(state.velocity.x, 0.0f);
        EXPECT_EQ(state.angularVelocity.y, 0.0f);
        EXPECT_EQ(state.stateFlags & BS_HANDLED, 0u);
    }

    // Six values carry no radius, so the sphere moves and keeps the 4 of the move before. A
    // seventh value of 0, as in the next pack, is no new radius either.
    ArgPack scriptPack;
    scriptPack.build("ffffff", 8.0, 9.0, 10.0, 0.0, 0.0, 0.0);
    type->reCreate(instance, &scriptPack);
    EXPECT_EQ(sensor->state().position.y, 9.0f);
    EXPECT_EQ(shape()->radius, 4.0f);
    ArgPack still;
    still.build("fffffff", 8.0, 9.0, 10.0, 0.0, 0.0, 0.0, 0.0);
    type->reCreate(instance, &still);
    EXPECT_EQ(shape()->radius, 4.0f);

    // A box takes the pose from the same pack but not its radius: x becomes 5 while the half
    // extent stays 1 and not 4.
    triggerOf("0,0,0,0,0,0,box,1,1,1");
    type->reCreate(instance, &sensorPack);
    EXPECT_EQ(shape()->boxHalfExtents.x, 1.0f);
    EXPECT_EQ(body()->state().position.x, 5.0f);
}

TEST_F(Trigger, DestroyingTheTriggerFreesItsDefinition) {
    triggerOf("0,0,0,0,0,0");
    // Counted with the trigger already made, so its end must bring the number down by exactly one.
    int definitions = phys_world->definitionCount;
    ResourceRef physics;
    // The record ends with destroyInstance, so its physics handle is copied first to see what
    // becomes of the instance.
    physics.assign(instance->physics);
    data(trigger).nativeInstance = nullptr;
    EXPECT_EQ(type->destroyInstance(instance, 0), 1);
    EXPECT_EQ(phys_world->definitionCount, definitions - 1);
    // The definition is gone as soon as destroyInstance returns, but the physics instance is
    // looked for only after the queues have been flushed.
    world_game.flushQueues();
    EXPECT_EQ(physics.getResource(), nullptr);
}

} // namespace
