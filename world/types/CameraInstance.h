#pragma once

#include "platform/Vector3.h"
#include "resources/ResourceRef.h"
#include "world/NativeInstance.h"

#include <cstdint>

// Bits of CameraInstance::cameraFlags.
enum CameraFlag : uint32_t {
    CAMERA_FREE_FLIGHT = 0x1, // steered by the controller's axes ("activate")
    CAMERA_CIRCLING = 0x100,  // pushed around the follow point ("circle")
    CAMERA_AUTO_AOV = 0x200,  // the angle of view follows the look distance
    CAMERA_SOLID = 0x400,     // the body collides
};

// The record of one camera object: its body, which carries the view, the
// view instance attached to the body, the targets it follows and looks at
// and the forces that steer it. Game thread only.
class CameraInstance : public NativeInstance {
public:
    uint32_t cameraFlags = 0;
    ResourceRef controller;
    ResourceRef view;
    ResourceRef body;
    ResourceRef followTarget;
    ResourceRef lookTarget;
    ResourceRef meshInstance;
    ResourceRef renderType;
    // Wanted distance to the follow point; 0 or below: no following.
    float followDistance = 0.0f;
    // Last measured distance from the look anchor to the look point.
    float lookDistance = 0.0f;
    float torqueGain = 0.0f;
    float forceGain = 0.0f;
    float damping = 0.0f;
    // Kept negated: the factor of the velocity across the follow direction.
    float perpDamping = 0.0f;
    // The follow point in the follow target's frame; the look point relative
    // to the look target.
    Vector3 followOffset = {0.0f, 1.0f, 3.0f};
    Vector3 lookOffset = {0.0f, 0.0f, -5.0f};
    // Points in body axes: the one pulled toward the follow point and the
    // one the look direction is measured from.
    Vector3 followAnchor = {};
    Vector3 lookAnchor = {};
    // Body-axis force and torque set by the control pass; the circling force.
    Vector3 steeringForce = {};
    Vector3 steeringTorque = {};
    Vector3 circleForce = {};
    // Degrees; the angle of view eases toward its target at the rate.
    float angleOfView = 0.0f;
    float targetAngleOfView = 0.0f;
    float angleOfViewRate = 3.0f;
    // Clip distances in metres.
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    int mark = 0;
    int listener = 0;
};
