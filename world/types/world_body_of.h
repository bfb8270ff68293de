#pragma once

class ResourceRef;
class RigidBody;

// The body of the physics instance physics designates while that body lives
// (PhysicsRef::acquireBody), or null.
RigidBody* world_body_of(ResourceRef& physics);
