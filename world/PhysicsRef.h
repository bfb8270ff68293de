#pragma once

class PhysicsInstanceData;
class ResourceRef;

// The operations on a handle to a physics instance (the record that places a
// body of the physics world in the resource tree) that object types and the
// world use to reach that body. Game thread only.
class PhysicsRef {
public:
    // The physics instance's data, acquired now at full detail, while its
    // body still lives. When the body is gone the instance has nothing left
    // to place: it is queued for destruction and the result is null. Null
    // also for an empty handle, one that does not designate a physics
    // instance, or data that does not come.
    static PhysicsInstanceData* acquireBody(ResourceRef& handle);
};
