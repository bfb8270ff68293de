/*
 * Lets go of an overlap's two body links and two owner handles at its end, and looks the bodies
 * up.
 */
#include "physics/OverlapRecord.h"

#include "physics/RigidBody.h"

OverlapRecord::~OverlapRecord() {
    sensor.release();
    other.release();
    sensorOwner.release();
    otherOwner.release();
}

RigidBody* OverlapRecord::sensorBody() const {
    return sensor.get<RigidBody>();
}

RigidBody* OverlapRecord::otherBody() const {
    return other.get<RigidBody>();
}
