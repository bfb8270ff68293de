#pragma once

#include "platform/Vector3.h"

class RigidBody;

// Kinds of force element (the low 16 bits of ForceElement::kind).
enum ForceElementKind {
    FORCE_AIR_DRAG = 1,   // -0.05 x the root's velocity, at body point (0, 0, 0.1)
    FORCE_DRAG = 2,       // k x the point's velocity, world axes
    FORCE_CROSS_DRAG = 3, // k x the velocity across the axis, body axes
    FORCE_AXIS_DRAG = 4,  // k x the velocity along the axis, body axes
    FORCE_WING = 5,       // axis drag, and lift k2 x |cross velocity|^2 along the axis
};

// A small aerodynamic or drag term that an object applies to its body from
// its drive operation, once per step before the integration. A plain record
// that its object owns.
struct ForceElement {
    // The low 16 bits select the kind; the high bits belong to the object.
    int kind;
    // Application point, body axes.
    Vector3 point;
    // Unit axis, body axes.
    Vector3 axis;
    float coefficient;
    // Kind 5 only.
    float coefficient2;

    // Adds the element's force to body's attachment root, at the point carried
    // into the root's axes. Neither wakes the body nor asks for another
    // integration: the body-force phase has done both for an awake body.
    void apply(RigidBody* body) const;
};
