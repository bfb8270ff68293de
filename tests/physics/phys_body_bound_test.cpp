/*
 * Checks that a compound's bounding sphere reaches the instance resource bound to its root body's
 * boundsNode, and that a handle without such an instance is passed over.
 */
#include "physics/phys_body_bound.h"

#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"
#include "resources/InstanceResource.h"
#include "resources/ResourceDescriptor.h"
#include "resources/res_types.h"

#include <gtest/gtest.h>

namespace {

using BodyBounds = PhysicsTest;

ResourceDescriptor descriptor_of(uint32_t type, uint32_t id) {
    ResourceDescriptor d;
    d.type = type;
    d.id = id;
    return d;
}

} // namespace

TEST_F(BodyBounds, AResolvingBoundsNodeGetsTheCompoundsSphere) {
    PhysicsWorld& w = *phys_world;
    ResourceDescriptor d = descriptor_of(UC_IPHYSICS, 0xFFFF0010u);
    InstanceResource node(&d, nullptr);
    EXPECT_EQ(node.bound.mode, BOUND_INF);
    RigidBody* root = body_at(sphere_definition(1.0f), 2, 0, 0);
    root->boundsNode.bind(&node);
    w.createAttachedBody(root, sphere_definition(1.0f), Vector3{3, 0, 0}, nullptr);
    w.createAttachedBody(root, sphere_definition(1.0f), Vector3{1, 0, 0}, nullptr);
    w.updateCompoundMass(root);
    EXPECT_EQ(node.bound.mode, BOUND_SPHERE);
    // The children lie 1 m to either side of the root at x = 2 and all three masses are equal, so
    // the centre of mass falls on the root. That distance is the 1 in the radius below.
    expect_vector_near(node.bound.center, 2, 0, 0);
    // 1 + 0.55 + 0.01
    EXPECT_NEAR(node.bound.extent.x, 1.56f, 1e-5f);
    // The node is a local, so the body that holds a handle to it has to go first, while the node
    // still exists.
    w.destroyBody(root);
}

TEST_F(BodyBounds, AHandleThatIsNoInstanceOrDoesNotResolveIsLeftAlone) {
    ResourceRef empty;
    phys_set_sphere_bound(empty, Vector3{1, 2, 3}, 4.0f);
    EXPECT_EQ(empty.id(), 0u);
    ResourceDescriptor d = descriptor_of(UC_TGAME, 0xFFFF0011u);
    Resource plain(&d);
    ResourceRef handle;
    handle.bind(&plain);
    phys_set_sphere_bound(handle, Vector3{1, 2, 3}, 4.0f);
    EXPECT_EQ(handle.target(), &plain);
    handle.release();
}
