#pragma once

class BodyDefinition;
class PhysicsInstanceData;
class ResourceRef;
struct Matrix3;
struct Vector3;

// The operations on a handle to a physics instance (the record that places a
// body of the physics world in the resource tree) that object types and the
// world use to make, reach and place that body. Game thread only.
class PhysicsRef {
public:
    // A new root body of definition at position with rotation (identity when
    // null) and its physics instance under owner, bound to handle: the body's
    // bounds node is the instance and its owner the owner's record; the
    // instance is updated at once at full detail. Result 1; 0 when the body
    // or the instance cannot be made (a body made is destroyed again).
    static int create(ResourceRef& handle, ResourceRef& owner, BodyDefinition* definition,
                      const Vector3& position, const Matrix3* rotation, const char* alias);
    // The physics instance's data, acquired now at full detail, while its
    // body still lives. When the body is gone the instance has nothing left
    // to place: it is queued for destruction and the result is null. Null
    // also for an empty handle, one that does not designate a physics
    // instance, or data that does not come.
    static PhysicsInstanceData* acquireBody(ResourceRef& handle);
    // Places the instance's body at position (the origin when null) with
    // rotation (the identity when null). An attached body is reached through
    // its attachment chain: the root is placed so that this body ends at the
    // placement. A placement within 1e-8 (rotation, sum of squared element
    // differences) and 1e-6 (squared distance) of the root's current one
    // changes nothing; any other sets both states of the root, carries the
    // pose to the attached bodies and moves the owner in the world tree.
    // Result 1 when the root moved; 0 when it stayed or there is no body.
    static int setMatrix(ResourceRef& handle, const Vector3* position, const Matrix3* rotation);
};
