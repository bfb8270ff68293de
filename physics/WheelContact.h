#pragma once

#include "physics/TwoBodyJoint.h"
#include "platform/Vector3.h"

// The tyre of a wheel: turns the force the wheel wants to transmit into a
// friction force in the ground plane, bounded by a friction ellipse, cut to
// 95 % while the tyre slides and kept from overshooting the force that would
// stop the slip within one step. Body A is the wheel's probe, body B the
// ground. It is in no world list: its WheelJoint owns it, fills it before
// each call and deletes it.
class WheelContact : public TwoBodyJoint {
public:
    WheelContact() = default;

    // On the wheel body, its axes.
    Vector3 pointA = {};
    // On the ground body, its axes.
    Vector3 pointB = {};
    // World axes, from the ground towards the wheel.
    Vector3 normal = {};
    // The tyre's lateral direction, wheel-body axes.
    Vector3 lateralAxis = {1.0f, 0.0f, 0.0f};
    // Force to transmit, world axes.
    Vector3 inputForce = {};
    // Friction coefficient of the call; negative: a quadratic drag.
    float frictionLimit = 0.0f;
    // Lateral friction / longitudinal friction of the call.
    float lateralRatio = 1.0f;
    // Velocity of the tread over the wheel body, world axes: the wheel's spin
    // and suspension travel, which the probe's attachment root does not carry.
    Vector3 treadVelocity = {};
    // Output: required / available friction while sliding, 0 while gripping.
    float slipRatio = 0.0f;
    // Output: the friction force given to the ground; the wheel gets its
    // negative.
    Vector3 frictionForce = {};

    // Applies the tyre friction to the attachment roots of both sides (no
    // wake, no valid-bit change). Result: 1 when a force was applied, 0 when
    // the normal force is below 0.001, neither side has an awake root with
    // mass, or the slip is at most 0.001 m/s.
    int apply();
    // The wheel steps the tyre: 0.
    int applyForces() override;
    // Both bodies linked.
    int isValid() override;
};
