#include "world/TypeBody.h"

#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "platform/Ypr.h"

BodyDefinition* TypeBody::bodyDefinition() const {
    return definition.target() != nullptr ? definition.get<BodyDefinition>() : nullptr;
}

void TypeBody::ownDefinition(BodyDefinition* made) {
    definition.moveTo(made);
    if (made != nullptr) {
        made->flags &= ~BD_AUTODELETE;
    }
}

void TypeBody::destroyDefinition() {
    BodyDefinition* owned = bodyDefinition();
    definition.release();
    if (owned != nullptr) {
        phys_world->destroyDefinition(owned);
    }
}

void TypeBody::setPose(const float pose[6]) {
    world_set_pose(position, orientation, pose);
}

void world_set_pose(Vector3& position, Matrix3& orientation, const float pose[6]) {
    position.set(pose[0], pose[1], pose[2]);
    Ypr ypr;
    ypr.set(pose[3], pose[4], pose[5]);
    orientation.setFromYpr(ypr);
}
