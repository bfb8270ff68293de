// The water: the physics world's water settings and the surface's look.
#include "platform/Matrix4.h"
#include "resources/RenderInstanceData.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/RenderRef.h"
#include "world/types/WaterType.h"

namespace {

class WaterObject : public WorldTypesTest {};

TEST_F(WaterObject, AWaterObjectSwitchesTheWaterOnAtItsSurface) {
    // A flow set beforehand shows that the water object leaves this setting alone: both components
    // are compared again after the spawn.
    Vector3 flow = {0.5f, 0.0f, 0.25f};
    phys_world->waterFlow = flow;
    auto* type = madeType<WaterType>(world_make_water_type, "");
    // The pose starts at the second value, so the surface passes through 1,-2,3.
    Resource* object = spawn(holderOf(type), "0x1f,1,-2,3,0,0,0");
    EXPECT_EQ(phys_world->waterOn, 1);
    EXPECT_EQ(phys_world->waterCoefficient1, 150.0f);
    EXPECT_EQ(phys_world->waterCoefficient2, 250.0f);
    EXPECT_EQ(phys_world->waterNormal.x, 0.0f);
    EXPECT_EQ(phys_world->waterNormal.y, -1.0f);
    EXPECT_EQ(phys_world->waterNormal.z, 0.0f);
    EXPECT_EQ(phys_world->waterPoint.x, 1.0f);
    EXPECT_EQ(phys_world->waterPoint.y, -2.0f);
    EXPECT_EQ(phys_world->waterPoint.z, 3.0f);
    EXPECT_EQ(phys_world->waterFlow.x, flow.x);
    EXPECT_EQ(phys_world->waterFlow.z, flow.z);

    auto* record = recordOf<WaterInstance>(object);
    ASSERT_EQ(record->render.getResource(), child_named(object, "r_water"));
    auto* look = static_cast<RenderInstanceData*>(record->render.acquire(ACQ_SELF, 1, 0, 0));
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->renderType.id(), res_engine.idInPackage("system.rpk", 3));
    // The look stands at the same point as the physics surface, but its bone is in tenths of a
    // world unit: y is -2 there and -20 here. Nothing is attached, so it stays where it was put.
    ResourceRef attached;
    Matrix4 bone = {};
    RenderRef::getBoneMatrix(record->render, RenderRef::getBoneId(record->render, "bone00"),
                             &attached, &bone);
    EXPECT_EQ(attached.id(), 0u);
    EXPECT_FLOAT_EQ(bone.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(bone.m[3][1], -20.0f);
    EXPECT_FLOAT_EQ(bone.m[3][2], 30.0f);
    EXPECT_EQ(data(object).eventMask, 0u);
}

// One water setting for the world: the second object moves it, and either
// one's end switches it off.
TEST_F(WaterObject, ASecondWaterMovesTheSurfaceAndEitherEndSwitchesItOff) {
    // Both objects share one type and one holder, so whatever they have in common comes from the
    // world's single setting.
    auto* type = madeType<WaterType>(world_make_water_type, "");
    Resource* holder = holderOf(type);
    Resource* first = spawn(holder, "0x0,0,1,0,0,0,0");
    Resource* second = spawn(holder, "0x0,0,4,0,0,0,0");
    // The second object's height of 4 has replaced the first one's 1.
    EXPECT_EQ(phys_world->waterPoint.y, 4.0f);
    EXPECT_EQ(phys_world->waterOn, 1);
    // Ending the first switches the water off although the second object, which set the current
    // surface, is still there with its record: no count of water objects is kept.
    EXPECT_EQ(type->destroyInstance(recordOf<WaterInstance>(first), 0), 1);
    // The record was ended by hand, so it is detached to keep the unload in TearDown from ending
    // it again.
    data(first).nativeInstance = nullptr;
    EXPECT_EQ(phys_world->waterOn, 0);
    EXPECT_NE(recordOf<WaterInstance>(second), nullptr);
}

} // namespace
