/*
 * Takes bodies through their life in the physics world: creation, attachment to a parent,
 * destruction and stepping. The tests follow the links between parent, first child and next
 * sibling, the body counts on the world and the definitions, and the two states each body holds. A
 * new body goes to the front of its root's child list. Destroying one takes its subtree along and
 * clears the tracked pointers, tokens and resource references tied to it.
 */
#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"
#include "platform/sys_token.h"
#include "resources/Resource.h"
#include "resources/ResourceDescriptor.h"
#include "resources/res_types.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using Bodies = PhysicsTest;

} // namespace

TEST_F(Bodies, ANewBodyComesFirstUnderTheActiveRootWithBothStatesEqual) {
    PhysicsWorld& w = *phys_world;
    int before = w.bodyCount;
    BodyDefinition* d = sphere_definition(2.0f, BD_NOGRAVITY | BD_EFFECT | BD_SIMPLE);
    Matrix3 r;
    r.setFromAxisAngle(0, 0, 1, 0.5f);
    RigidBody* a = w.createBody(d, Vector3{1, 2, 3}, &r);
    RigidBody* b = body_at(d);
    EXPECT_EQ(w.bodyCount, before + 2);
    EXPECT_EQ(d->bodyCount, 2);
    EXPECT_EQ(w.activeRoot->firstChild, b);
    EXPECT_EQ(b->nextSibling, a);
    EXPECT_EQ(a->parent, w.activeRoot);
    EXPECT_EQ(a->attachment, nullptr);
    EXPECT_EQ(a->flags, RB_DYNAMIC | RB_NOGRAVITY | RB_EFFECT | RB_SIMPLE);
    EXPECT_EQ(a->bodyDefinition(), d);
    EXPECT_FLOAT_EQ(a->eventThreshold, 0.2f);

    const BodyState& s = a->state();
    EXPECT_EQ(s.position.z, 3.0f);
    // A quaternion holds the sine of half the angle, so the 0.5 rad turn about z gives z =
    // sin(0.25).
    EXPECT_NEAR(s.orientation.z, std::sin(0.25f), 1e-6f);
    EXPECT_NEAR(s.rotation.m[0][1], r.m[0][1], 1e-6f);
    // The inverse of a solid sphere's inertia, 0.4 * m * r * r: mass 2 and radius 0.5 give 0.2,
    // hence 5. It is equal about every axis, so the turn does not change it.
    EXPECT_NEAR(s.worldInverseInertia.m[0][0], 5.0f, 1e-5f);
    EXPECT_NE(s.stateFlags & BS_VALID, 0u);
    EXPECT_EQ(s.time, w.time);
    // Compares bytes, so the two states must agree in every field, not only in those checked
    // above.
    EXPECT_EQ(std::memcmp(&a->states[0], &a->states[1], sizeof(BodyState)), 0);
    EXPECT_EQ(w.createBody(nullptr, Vector3{}, nullptr), nullptr);
}

TEST_F(Bodies, AnAttachedBodyRidesOnItsParentFromTheCurrentPoses) {
    PhysicsWorld& w = *phys_world;
    Matrix3 turn;
    turn.setFromAxisAngle(0, 1, 0, 1.5707964f); // parent x is world -z
    RigidBody* parent = w.createBody(sphere_definition(1.0f), Vector3{0, 1, 0}, &turn);
    RigidBody* child =
        w.createAttachedBody(parent, sphere_definition(0.5f), Vector3{0, 1, -2}, &turn);
    EXPECT_EQ(parent->firstChild, child);
    EXPECT_EQ(child->parent, parent);
    EXPECT_NE(child->flags & RB_ATTACHED, 0u);
    EXPECT_NE(parent->flags & RB_HASATTACHED, 0u);
    ASSERT_NE(child->attachment, nullptr);
    EXPECT_EQ(child->attachment->body, child);
    // The world offset from the parent is (0, 0, -2). Undoing the parent's quarter turn takes
    // world -z to its x axis, so the stored offset is (2, 0, 0). Both bodies have the same turn,
    // which leaves no relative rotation; w may still be 1 or -1, as q and -q are one rotation.
    EXPECT_NEAR(child->attachment->position.x, 2.0f, 1e-6f);
    EXPECT_NEAR(child->attachment->position.z, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(child->attachment->orientation.w), 1.0f, 1e-6f);
    EXPECT_NEAR(child->attachment->rotation.m[0][0], 1.0f, 1e-6f);

    // Under either root container no attachment is made.
    RigidBody* loose =
        w.createAttachedBody(w.sleepingRoot, sphere_definition(1.0f), Vector3{}, nullptr);
    EXPECT_EQ(loose->parent, w.sleepingRoot);
    EXPECT_EQ(loose->attachment, nullptr);
    EXPECT_EQ(loose->flags & RB_ATTACHED, 0u);
    EXPECT_EQ(w.sleepingRoot->flags & RB_HASATTACHED, 0u);
    EXPECT_EQ(w.createAttachedBody(nullptr, sphere_definition(1.0f), Vector3{}, nullptr), nullptr);
}

TEST_F(Bodies, DestroyingABodyTakesItsSubtreeAndItsLastDefinition) {
    PhysicsWorld& w = *phys_world;
    BodyDefinition* shared = sphere_definition(1.0f);
    BodyDefinition* own = sphere_definition(1.0f);
    BodyDefinition* kept = sphere_definition(1.0f);
    kept->flags &= ~BD_AUTODELETE;
    RigidBody* other = body_at(shared);
    RigidBody* root = body_at(shared);
    RigidBody* child = w.createAttachedBody(root, own, Vector3{}, nullptr);
    RigidBody* grandchild = w.createAttachedBody(child, kept, Vector3{}, nullptr);
    TrackedPtr toRoot;
    TrackedPtr toChild;
    TrackedPtr toGrandchild;
    TrackedPtr toOwn;
    toRoot.moveTo(root);
    toChild.moveTo(child);
    toGrandchild.moveTo(grandchild);
    toOwn.moveTo(own);
    const int childToken = sys_token_of(child, TOKEN_BODY);
    ResourceDescriptor descriptor;
    descriptor.type = UC_TPHYSICSBODY;
    descriptor.id = 0x00010001;
    Resource owner(&descriptor);
    root->owner.bind(&owner);
    root->boundsNode.bind(&owner);
    child->owner.bind(&owner);
    // Two owner handles and one boundsNode handle make three references, and destroying the root
    // must drop the child's as well.
    EXPECT_EQ(owner.references.count(), 3);
    int bodies = w.bodyCount;
    int definitions = w.definitionCount;

    EXPECT_EQ(w.destroyBody(nullptr), 0);
    EXPECT_EQ(w.destroyBody(root), 1);
    EXPECT_EQ(w.bodyCount, bodies - 3);
    EXPECT_EQ(toRoot.target(), nullptr);
    EXPECT_EQ(toChild.target(), nullptr);
    EXPECT_EQ(toGrandchild.target(), nullptr);
    EXPECT_EQ(toOwn.target(), nullptr); // its last body died
    EXPECT_EQ(sys_token_get(childToken, TOKEN_BODY), nullptr);
    EXPECT_EQ(owner.references.count(), 0);
    // Only own goes with its last body. shared still serves other, and kept has BD_AUTODELETE
    // cleared, so it stays with a count of 0 until destroyDefinition below.
    EXPECT_EQ(w.definitionCount, definitions - 1);
    EXPECT_EQ(shared->bodyCount, 1);
    EXPECT_EQ(kept->bodyCount, 0);
    EXPECT_EQ(w.activeRoot->firstChild, other);
    EXPECT_EQ(other->nextSibling, nullptr);
    w.destroyDefinition(kept);
}

// The point has no inertia about any axis and the rod none about x, so a plain inverse would be
// infinite. With the lever along x, the impulse along z turns the body about y and the force along
// y turns it about z, which would carry a bad inverse into the states.
TEST_F(Bodies, DegenerateShapesGiveFiniteStates) {
    PhysicsWorld& w = *phys_world;
    RigidBody* point = body_at(w.createDefinition(1.0f, SHAPE_SPHERE, 0.0f, 0, 0, nullptr));
    RigidBody* rod = body_at(w.createDefinition(1.0f, SHAPE_BOX, 1.0f, 0.0f, 0.0f, nullptr));
    RigidBody* thin = body_at(w.createDefinition(1.0f, SHAPE_CAPSULE_X, 0.5f, 0.0f, 0, nullptr));
    Vector3 lever = {1, 0, 0};
    for (RigidBody* b : {point, rod, thin}) {
        b->state().setAngularVelocity(Vector3{1, 2, 3});
        b->applyImpulseAtOffset(Vector3{0, 0, 1}, &lever);
        b->addForceAtOffset(Vector3{0, 1, 0}, &lever);
    }
    run_steps(point, 20);
    for (RigidBody* b : {point, rod, thin}) {
        EXPECT_TRUE(is_finite(b->states[0]));
        EXPECT_TRUE(is_finite(b->states[1]));
        EXPECT_TRUE(is_finite(b->bodyDefinition()->inertia));
    }
}
