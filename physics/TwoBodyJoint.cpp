/*
 * Drops both body links on destruction and turns each link into a body pointer on request.
 */
#include "physics/TwoBodyJoint.h"

#include "physics/RigidBody.h"

TwoBodyJoint::~TwoBodyJoint() {
    bodyA.release();
    bodyB.release();
}

RigidBody* TwoBodyJoint::firstBody() const {
    return bodyA.get<RigidBody>();
}

RigidBody* TwoBodyJoint::secondBody() const {
    return bodyB.get<RigidBody>();
}
