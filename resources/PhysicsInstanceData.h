#pragma once

#include "platform/Matrix4.h"
#include "platform/T_List.h"
#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"
#include "resources/ResourceData.h"

#include <cstdint>

class ResourceRef;

// How a physics instance copies its body's pose.
enum PhysicsPoseMode : int32_t {
    PHYS_POSE_FULL = 0,     // rotation and position
    PHYS_POSE_POSITION = 1, // position only, identity rotation
    // any other value: no copy
};

// The data object of a physics instance: the render-ready pose of its body
// (a row-vector matrix in render units: rows 0 to 2 the columns of the body's
// rotation, row 3 the position x 10), two vectors the render bones following
// the instance copy, the instances attached to it (render instances, each
// carrying RIF_REGISTEREDUPDATE while listed) and the link to its body (a
// RigidBody of the physics world, which clears the link when it dies). The
// pose is the identity and the vectors zero until the first copy. Game thread
// only.
class PhysicsInstanceData : public ResourceData {
public:
    PhysicsInstanceData();
    PhysicsInstanceData(const PhysicsInstanceData&) = delete;
    PhysicsInstanceData& operator=(const PhysicsInstanceData&) = delete;
    ~PhysicsInstanceData() { clearDependents(); }

    // Copies the body's pose (when the body still lives) as the mode says,
    // then walks the dependents in order: a node that no longer resolves is
    // deleted; an instance not yet marked RIF_UPDATEWTN is marked and queued
    // on deferred for its world-tree update, at the end when it is driven by
    // IK targets, at the front otherwise. Without a deferred list nothing is
    // marked, since nothing would ever clear the mark.
    void update(T_List* deferred);
    // Lists the record handle designates as a dependent: 1 when it resolves
    // to a record with flags that is not listed yet (RIF_REGISTEREDUPDATE),
    // else 0.
    int addDependent(ResourceRef& handle);
    // Deletes every dependent node, clearing the mark of those that resolve.
    void clearDependents();

    uint32_t reserved = 0;
    int32_t mode = PHYS_POSE_FULL;
    Matrix4 pose;
    Vector3 vectors[2] = {};
    T_List dependents; // RefNodes
    TrackedPtr body;
};
