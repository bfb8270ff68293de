// Making and moving a trigger's sensor.
#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/ArgPack.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "resources/PhysicsInstanceData.h"
#include "world/GameRef.h"
#include "world/PhysicsRef.h"
#include "world/TypeBody.h"
#include "world/types/TriggerType.h"

#include <new>

namespace {

// Room of the shape word, terminator included ("%64s").
constexpr int kShapeSize = 65;
// The radius of a trigger whose text names none.
constexpr float kDefaultRadius = 10.0f;

// Null when the handle has no physics data or the data has no body; callers check for both with
// one test.
RigidBody* body_of(ResourceRef& physics) {
    PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}

} // namespace

NativeInstance* TriggerType::createInstance(ResourceRef& object, const char* params) {
    auto* record = new (std::nothrow) TriggerInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    float pose[6] = {};
    char shape[kShapeSize] = {};
    float sizes[3] = {kDefaultRadius, 0.0f, 0.0f};
    // Values the text does not reach keep what they were set to above. An empty text therefore
    // gives a sphere of radius 10 at the origin without rotation.
    sys_sscanf(params != nullptr ? params : "", "%f,%f,%f,%f,%f,%f,%64s,%f,%f,%f", &pose[0],
               &pose[1], &pose[2], &pose[3], &pose[4], &pose[5], shape, &sizes[0], &sizes[1],
               &sizes[2]);
    BodyDefinition* definition = world_trigger_definition(shape, sizes[0], sizes[1], sizes[2]);
    // The record takes the definition before a body is tried, so destroyInstance can free it even
    // when making the body fails.
    record->definition.moveTo(definition);
    if (loadCount == 0) {
        load();
    }
    Vector3 position;
    Matrix3 rotation;
    world_set_pose(position, rotation, pose);
    // A missing definition or a failed physics instance does not fail the creation: the record is
    // returned without a sensor, and handleEvent then ignores touches.
    if (definition != nullptr && PhysicsRef::create(record->physics, object, definition, position,
                                                    &rotation, nullptr) != 0) {
        if (RigidBody* body = body_of(record->physics)) {
            // The body is no longer dynamic, so it stays where it is put while still reporting
            // what touches it.
            body->flags &= ~RB_DYNAMIC;
            body->flags |= RB_TOUCHONLY | RB_SENSOR | RB_WHOLEBODY;
        }
    }
    GameRef::setEventMask(record->self, WORLD_TRIGGER_EVENT_MASK);
    record->inside = 0;
    return record;
}

// Writers send the pose first and the radius last (a script's setPos sends
// the pose alone): x, y, z, yaw, pitch, roll, r.
void TriggerType::reCreate(NativeInstance* record, ArgPack* pack) {
    auto* trigger = static_cast<TriggerInstance*>(record);
    // The radius starts at -1, which world_trigger_resize ignores. A pack that holds the pose
    // alone thus moves the sensor and keeps its size.
    float values[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};
    if (pack != nullptr) {
        pack->read("fffffff", &values[0], &values[1], &values[2], &values[3], &values[4],
                   &values[5], &values[6]);
    }
    RigidBody* body = body_of(trigger->physics);
    if (body == nullptr) {
        return;
    }
    // Does nothing for shapes other than a sphere, so a box or rod can be sent the same pack and
    // is only moved.
    world_trigger_resize(body, trigger->physics, values[6]);
    Vector3 position;
    Matrix3 rotation;
    // Reads the pose from the first six values; the radius in the seventh has been dealt with
    // already.
    world_set_pose(position, rotation, values);
    PhysicsRef::setMatrix(trigger->physics, &position, &rotation);
    Vector3 still = {0.0f, 0.0f, 0.0f};
    // Each stored state is stopped, not just the current one, or a velocity left in another state
    // could set the sensor moving again. Clearing BS_HANDLED takes away the mark that a state has
    // been dealt with.
    for (BodyState& state : body->states) {
        state.velocity = still;
        state.setAngularVelocity(still);
        state.stateFlags &= ~BS_HANDLED;
    }
}
