#include "world/types/world_body_of.h"

#include "physics/RigidBody.h"
#include "resources/PhysicsInstanceData.h"
#include "world/PhysicsRef.h"

RigidBody* world_body_of(ResourceRef& physics) {
    PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}
