/*
 * Links physics instances and rigid bodies in both directions: one function gets the body from an
 * instance, the other creates an instance for an existing body.
 */
#include "world/types/world_body_of.h"

#include "physics/RigidBody.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/res_create.h"
#include "world/PhysicsRef.h"

RigidBody* world_body_of(ResourceRef& physics) {
    PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}

void world_name_body(ResourceRef& object, RigidBody* body, const char* alias, ResourceRef& handle) {
    Resource* instance = res_create_physics_instance(object, 0, body, alias);
    body->boundsNode.bind(instance);
    handle.bind(instance);
}
