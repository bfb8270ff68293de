#pragma once

#include "physics/Joint.h"

class RigidBody;

// A joint between two bodies, held by weak links: a dying body empties its
// link, and the joint then removes itself at its next step.
class TwoBodyJoint : public Joint {
public:
    TwoBodyJoint() = default;
    // Releases both body links before the base clears the joint's referrers.
    ~TwoBodyJoint() override;

    TrackedPtr bodyA;
    TrackedPtr bodyB;

    RigidBody* firstBody() const;
    RigidBody* secondBody() const;
};
