/*
 * Covers the world's joint list and the results of the plain Joint base class. The world takes
 * over a heap joint when it is added and deletes it on removal, which also clears the tracked
 * pointers aimed at it.
 */
#include "physics/Joint.h"

#include "physics/PhysicsWorld.h"
#include "physics_harness.h"

#include <gtest/gtest.h>

namespace {

using JointList = PhysicsTest;

} // namespace

TEST_F(JointList, AddAppendsAndRemoveCountsOffAndDeletes) {
    PhysicsWorld& w = *phys_world;
    Joint* first = new Joint;
    Joint* second = new Joint;
    EXPECT_EQ(w.addJoint(first), 1);
    EXPECT_EQ(w.addJoint(second), 1);
    EXPECT_EQ(w.jointCount, 2);
    EXPECT_EQ(w.joints.first(), first);
    EXPECT_EQ(first->next(), second);
    // Already in the list, or nothing at all.
    EXPECT_EQ(w.addJoint(first), 0);
    EXPECT_EQ(w.addJoint(nullptr), 0);
    EXPECT_EQ(w.jointCount, 2);

    TrackedPtr one;
    TrackedPtr two;
    // Two links to one joint show that removal clears more than the first of them.
    one.moveTo(first);
    two.moveTo(first);
    // This deletes the joint, so the pointer may not be followed afterwards.
    w.removeJoint(first);
    EXPECT_EQ(w.jointCount, 1);
    EXPECT_EQ(w.joints.first(), second);
    EXPECT_EQ(one.target(), nullptr);
    EXPECT_EQ(two.target(), nullptr);

    // Deleting a joint by itself also unlinks it and clears its links.
    TrackedPtr three;
    three.moveTo(second);
    delete second;
    // The destructor does not touch the world's count, so the test lowers it by hand.
    --w.jointCount;
    EXPECT_EQ(w.joints.first(), nullptr);
    EXPECT_EQ(three.target(), nullptr);
}

TEST_F(JointList, TheBaseOperations) {
    // On the stack and never added, so no list may own it.
    Joint joint;
    EXPECT_EQ(joint.type, 0);
    EXPECT_EQ(joint.release(), 1);
    EXPECT_EQ(joint.applyForces(), 1);
    EXPECT_EQ(joint.resolveImpulse(), 0);
    EXPECT_EQ(joint.isValid(), 0);
    EXPECT_FALSE(joint.isLinked());
}
