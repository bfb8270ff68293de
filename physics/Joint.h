#pragma once

#include "platform/T_List.h"
#include "platform/TrackedPtr.h"

// Joint types.
enum JointType {
    JOINT_SPRING = 1,
    JOINT_NEW_CONTACT = 6,
    JOINT_RESTING_CONTACT = 7,
};

// The base of everything the world steps between bodies: springs, wheels,
// tyre contacts and contacts. A joint is an element of one of the world's
// lists (joints or contacts), which own it; holders keep TrackedPtr links,
// cleared when the joint dies. Deleting a joint unlinks it. Game thread only.
class Joint : public T_ListNode, public TrackedTarget {
public:
    Joint() = default;
    ~Joint() override;

    // JOINT_SPRING, JOINT_NEW_CONTACT, JOINT_RESTING_CONTACT; wheels leave it 0.
    int type = 0;

    // Gives back what the joint holds outside itself before it is deleted.
    // Base: 1.
    virtual int release();
    // Adds the joint's forces to its bodies, once per step before the
    // integration. A negative result makes the world delete the joint. Base: 1.
    virtual int applyForces();
    // Resolves a contact by impulses; answers whether it changed something.
    // Base: 0.
    virtual int resolveImpulse();
    // Whether the joint still joins what it was made for. Base: 0.
    virtual int isValid();
};
