#pragma once

#include "platform/T_List.h"
#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"

class RigidBody;

// One overlap of a sensor body with another body (the root of its attachment
// chain), kept in the world's overlap list from the first touch until the
// overlap expires or the sensor dies; while it lives, touches of the same
// pair only refresh lastTouch. The owner handles say who the bodies belonged
// to when the overlap began: a new owner of the touched body is a new overlap.
// Owned by the world's overlap list. Game thread only.
struct OverlapRecord : public T_ListNode {
    // Releases the body links and the owner handles.
    ~OverlapRecord() override;

    TrackedPtr sensor;
    TrackedPtr other;
    // Physics time of the last touch.
    float lastTouch = 0.0f;
    ResourceRef sensorOwner;
    ResourceRef otherOwner;

    RigidBody* sensorBody() const;
    RigidBody* otherBody() const;
};
