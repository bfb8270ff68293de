/*
 * Checks how bodies are attached to and detached from a parent: the relative pose stored, the
 * child list, the flags and the mass of the compound. The tests work in the world that phys_world
 * points to and move bodies between an ordinary parent, no parent and the world's active root,
 * under which a body hangs without an attachment record.
 */
#include "physics/Attachment.h"

#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <gtest/gtest.h>

namespace {

using Attachments = PhysicsTest;

} // namespace

TEST_F(Attachments, MakeAttachmentTakesThePoseRelativeToTheParent) {
    PhysicsWorld& w = *phys_world;
    Matrix3 turn;
    turn.setFromAxisAngle(1, 0, 0, 0.5f);
    RigidBody* parent = w.createBody(sphere_definition(1.0f), Vector3{1, 0, 0}, &turn);
    Matrix3 more;
    more.setFromAxisAngle(1, 0, 0, 1.25f);
    RigidBody* body = body_at(sphere_definition(1.0f), 1.0f, 0.0f, 3.0f);
    body->state().orientation.setFromMatrix(more);
    // Without a parent there is nothing to be relative to, so making an attachment returns 0 until
    // phys_attach_body gives the body one.
    w.detachBody(body);
    EXPECT_EQ(body->parent, nullptr);
    EXPECT_EQ(phys_make_attachment(body), 0);
    phys_attach_body(body, parent);
    ASSERT_NE(body->attachment, nullptr);
    // 0.75 rad more about x; the offset (0, 0, 3) seen from the turned parent.
    EXPECT_NEAR(body->attachment->orientation.x, std::sin(0.375f), 1e-6f);
    // Turning the offset back by 0.5 rad about x gives y of about 1.44 and z of about 2.63.
    EXPECT_NEAR(body->attachment->position.y, 3.0f * std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(body->attachment->position.z, 3.0f * std::cos(0.5f), 1e-5f);
    // The matrix holds the cosine of the full 0.75 rad, the quaternion above the sine of half of
    // it.
    EXPECT_NEAR(body->attachment->rotation.m[1][1], std::cos(0.75f), 1e-6f);
}

TEST_F(Attachments, DetachingKeepsTheMotionAndFreesTheAttachment) {
    PhysicsWorld& w = *phys_world;
    RigidBody* parent = body_at(sphere_definition(1.0f));
    RigidBody* first =
        w.createAttachedBody(parent, sphere_definition(2.0f), Vector3{1, 0, 0}, nullptr);
    RigidBody* second =
        w.createAttachedBody(parent, sphere_definition(2.0f), Vector3{2, 0, 0}, nullptr);
    first->state().angularVelocity.set(0, 3, 0);
    // Zeroed so that a correct value after detaching must have been computed there: an inverse
    // inertia of 5 means 0.2, and 0.2 times the velocity 3 gives the momentum 0.6.
    first->state().worldInverseInertia.setZero();
    w.detachBody(first);
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_EQ(first->attachment, nullptr);
    EXPECT_EQ(first->flags & RB_ATTACHED, 0u);
    EXPECT_EQ(parent->firstChild, second);
    // Later children stand first, so second was linked to first; taking out first must end the
    // list at second.
    EXPECT_EQ(second->nextSibling, nullptr);
    EXPECT_NE(parent->flags & RB_HASATTACHED, 0u);
    EXPECT_NEAR(first->state().worldInverseInertia.m[1][1], 5.0f, 1e-5f);
    EXPECT_NEAR(first->state().angularMomentum.y, 0.6f, 1e-6f);
    EXPECT_EQ(first->state().angularVelocity.y, 3.0f);

    // Attaching again under the active root makes no attachment.
    phys_attach_body(first, w.activeRoot);
    EXPECT_EQ(w.activeRoot->firstChild, first);
    EXPECT_EQ(first->attachment, nullptr);
    // Moving a body between parents takes it out of the first.
    phys_attach_body(second, first);
    EXPECT_EQ(parent->firstChild, nullptr);
    EXPECT_EQ(second->parent, first);
    EXPECT_NE(second->flags & RB_ATTACHED, 0u);
}

TEST_F(Attachments, DetachingRecomputesTheFormerParentAtOnce) {
    PhysicsWorld& w = *phys_world;
    RigidBody* root = body_at(sphere_definition(1.0f));
    RigidBody* left =
        w.createAttachedBody(root, sphere_definition(1.0f), Vector3{-1, 0, 0}, nullptr);
    RigidBody* right =
        w.createAttachedBody(root, sphere_definition(3.0f), Vector3{1, 0, 0}, nullptr);
    w.updateCompoundMass(root);
    // The children alone make up the compound: 1 kg + 3 kg gives 1/4, and the centre lies at (-1*1
    // + 1*3)/4 = 0.5.
    EXPECT_FLOAT_EQ(root->inverseMass(), 0.25f);
    expect_vector_near(root->state().position, 0.5f, 0, 0);
    // The later child comes first: before holds right, then left.
    std::vector<PoseRecord> before = descendant_poses(root);
    ASSERT_EQ(before.size(), 2u);
    w.detachBody(left);
    // The remaining 3 kg child is the whole compound, its centre the origin.
    EXPECT_FLOAT_EQ(root->inverseMass(), 1.0f / 3.0f);
    expect_vector_near(root->state().position, 1, 0, 0);
    expect_vector_near(right->attachment->position, 0, 0, 0);
    expect_same_poses({before.begin(), before.begin() + 1}, descendant_poses(root));
    EXPECT_EQ(left->flags & RB_ATTACHED, 0u);
    // Detaching the last child leaves a massless compound.
    w.detachBody(right);
    EXPECT_NE(root->bodyDefinition()->flags & BD_MASSLESS, 0u);
    // Both go back under the active root, so the test leaves neither without a parent.
    phys_attach_body(left, w.activeRoot);
    phys_attach_body(right, w.activeRoot);
}
