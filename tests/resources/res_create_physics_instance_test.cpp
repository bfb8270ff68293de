/*
 * Checks that a physics instance is tied to the body it was created for, takes its bound from the
 * body's shape and has the body destroyed when it goes.
 */
#include "resources/PhysicsInstanceResource.h"
#include "resources/ResourceStatistics.h"
#include "resources/res_create.h"
#include "tests/resources/TypeTestEngine.h"

namespace {

using CreatePhysicsInstance = TypeTest;

TEST_F(CreatePhysicsInstance, TheInstanceIsLinkedToItsBodyWithASphereBound) {
    int before = res_statistics.livePhysicsInstances;
    StandInBody body;
    body.position = {1.0f, 2.0f, 3.0f};
    body.radius = 2.5f;
    Resource* holder = make(UC_IGAME, 0x00010001, nullptr, RIF_INSTANCE);
    ResourceRef parent;
    parent.bind(holder);
    Resource* record = res_create_physics_instance(parent, 77, &body, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->parentRecord(), holder);
    EXPECT_EQ(record->flags, RIF_INSTANCE | RIF_UNREPRODUCABLE);
    EXPECT_STREQ(record->alias, "_physinst");
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_EQ(res_statistics.livePhysicsInstances, before + 1);
    auto* instance = static_cast<PhysicsInstanceResource*>(record);
    EXPECT_EQ(instance->data.body.target(), &body);
    // The sphere is centred on the body's position, with the radius 2.5 stored in the extent.
    EXPECT_EQ(instance->bound.mode, BOUND_SPHERE);
    EXPECT_EQ(instance->bound.center.y, 2.0f);
    EXPECT_EQ(instance->bound.extent.x, 2.5f);

    StandInBody bare;
    // Without a shape no sphere can be derived, so the mode is BOUND_INF.
    bare.hasShape = false;
    Resource* unshaped = res_create_physics_instance(parent, 0, &bare, "bare");
    ASSERT_NE(unshaped, nullptr);
    EXPECT_EQ(static_cast<InstanceResource*>(unshaped)->bound.mode, BOUND_INF);
    // Both instances are children of the holder, so this one delete accounts for both destroyed
    // bodies. It has to come while the two stack bodies still exist.
    delete holder;
    EXPECT_EQ(res_stand_ins.count("destroyBody"), 2);
    EXPECT_EQ(res_statistics.livePhysicsInstances, before);
}

} // namespace
