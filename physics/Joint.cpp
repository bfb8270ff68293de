/*
 * Gives joints neutral default behaviour and lets the world take them into its joint list and
 * delete them, counting both.
 */
#include "physics/Joint.h"

#include "physics/PhysicsWorld.h"

Joint::~Joint() = default;

int Joint::release() {
    return 1;
}

int Joint::applyForces() {
    return 1;
}

int Joint::resolveImpulse() {
    return 0;
}

int Joint::isValid() {
    return 0;
}

int PhysicsWorld::addJoint(Joint* joint) {
    if (joint == nullptr || joint->isLinked()) {
        return 0;
    }
    joints.append(joint);
    ++jointCount;
    return 1;
}

// The count drops for any non-null joint, so pass only one that addJoint accepted.
void PhysicsWorld::removeJoint(Joint* joint) {
    if (joint == nullptr) {
        return;
    }
    joint->unlink();
    --jointCount;
    delete joint;
}
