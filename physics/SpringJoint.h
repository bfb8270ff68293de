#pragma once

#include "physics/TwoBodyJoint.h"
#include "platform/Vector3.h"

// A damped spring between a point on each of two bodies (the car code tows
// and ties bodies with it). It acts on the attachment roots of its bodies and
// wakes a root it pushes; a massless or missing side takes no force. Owned by
// the world's joint list once set up.
class SpringJoint : public TwoBodyJoint {
public:
    SpringJoint() = default;

    // Point on body A, body A axes.
    Vector3 anchorA = {};
    // Point on body B, body B axes.
    Vector3 anchorB = {};
    // Length at which the spring is relaxed; 0 pulls the points together.
    float restLength = 0.0f;
    // N/m
    float stiffness = 0.0f;
    // N s/m
    float damping = 0.0f;

    // Links both bodies (releasing earlier links), copies the values and
    // appends the spring to the world's joint list. Result: 1.
    int setup(RigidBody* a, const Vector3& anchorOnA, RigidBody* b, const Vector3& anchorOnB,
              float springStiffness, float springDamping, float springRestLength);
    // Result: -1 when a body is gone (the world then deletes the spring), 0
    // when neither side has an awake root with mass, else 1.
    int applyForces() override;
};
