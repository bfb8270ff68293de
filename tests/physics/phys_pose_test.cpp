/*
 * Checks how a root body's pose reaches the bodies attached below it, directly and at second hand.
 * Each test builds the same three-body chain, sets only the root's current state by hand, runs one
 * call and compares the descendants with what descendant_poses reports for that root. One test
 * covers the call that writes current states only, the other the call that fills both states and
 * carries the time along.
 */
#include "physics/Attachment.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <gtest/gtest.h>

namespace {

using Poses = PhysicsTest;

// A root with a turned part at (1, 0, 0) and a part of that part at (1, 2, 0),
// all three created at rest in the world.
struct Chain {
    RigidBody* root;
    RigidBody* part;
    RigidBody* tip;
};

Chain make_chain() {
    PhysicsWorld& w = *phys_world;
    Chain chain;
    chain.root = body_at(sphere_definition(1.0f));
    Matrix3 turn;
    turn.setFromAxisAngle(0, 0, 1, 0.6f);
    chain.part = w.createAttachedBody(chain.root, sphere_definition(1.0f), Vector3{1, 0, 0}, &turn);
    chain.tip =
        w.createAttachedBody(chain.part, sphere_definition(1.0f), Vector3{1, 2, 0}, nullptr);
    return chain;
}

// Places the root by hand: moved and turned about x.
void place_root(RigidBody* root) {
    Matrix3 turn;
    turn.setFromAxisAngle(1, 0, 0, 1.1f);
    BodyState& s = root->state();
    s.position.set(3, -2, 7);
    s.orientation.setFromMatrix(turn);
    // The matrix is taken from the quaternion just stored, so the two forms of the root's rotation
    // agree before anything is derived from them.
    s.rotation.setFromQuaternion(s.orientation);
    s.time = 4.5f;
}

// A state holds its rotation twice, so both forms are compared. The limit is on a squared
// distance: 1e-10 allows about 1e-5.
void expect_at(const BodyState& s, const PoseRecord& pose) {
    expect_vector_near(s.position, pose.position.x, pose.position.y, pose.position.z);
    EXPECT_LT(s.rotation.distanceSq(pose.rotation), 1e-10f);
    Matrix3 fromOrientation;
    fromOrientation.setFromQuaternion(s.orientation);
    EXPECT_LT(fromOrientation.distanceSq(pose.rotation), 1e-10f);
}

} // namespace

TEST_F(Poses, UpdatePoseFromParentMovesTheCurrentStatesOfTheDescendants) {
    Chain chain = make_chain();
    // A copy, because the later comparison has zero tolerance and needs the values from before the
    // call.
    BodyState partBefore = chain.part->otherState();
    place_root(chain.root);
    // Called on the part, not the root, yet the tip below it must move too.
    chain.part->updatePoseFromParent();
    std::vector<PoseRecord> poses = descendant_poses(chain.root);
    ASSERT_EQ(poses.size(), 2u);
    expect_at(chain.part->state(), poses[0]);
    expect_at(chain.tip->state(), poses[1]);
    // The other state and the time are left alone.
    expect_vector_near(chain.part->otherState().position, partBefore.position.x,
                       partBefore.position.y, partBefore.position.z, 0.0f);
    EXPECT_EQ(chain.part->state().time, 0.0f);
}

TEST_F(Poses, PropagatePosePutsEveryDescendantIntoBothStates) {
    Chain chain = make_chain();
    place_root(chain.root);
    EXPECT_EQ(phys_world->propagatePose(chain.root), 0);
    std::vector<PoseRecord> poses = descendant_poses(chain.root);
    ASSERT_EQ(poses.size(), 2u);
    for (const BodyState& s : chain.part->states) {
        expect_at(s, poses[0]);
    }
    for (const BodyState& s : chain.tip->states) {
        expect_at(s, poses[1]);
    }
    EXPECT_EQ(chain.part->state().time, 4.5f);
    EXPECT_EQ(chain.tip->state().time, 4.5f);
    // A root has nothing to take its pose from.
    expect_vector_near(chain.root->otherState().position, 0, 0, 0, 0.0f);
    EXPECT_EQ(phys_world->propagatePose(nullptr), 0);
}
