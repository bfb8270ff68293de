#pragma once

class ResourceRef;
class RigidBody;

// The body of the physics instance physics designates while that body lives
// (PhysicsRef::acquireBody), or null.
RigidBody* world_body_of(ResourceRef& physics);

// A physics instance called alias for body under object: the body's bounds
// node, bound into handle too.
void world_name_body(ResourceRef& object, RigidBody* body, const char* alias, ResourceRef& handle);
