/*
 * Checks how setWater stores its arguments in the world, starting from the values init leaves. The
 * coefficients are replaced on each call, while a null vector leaves its field as it was. The
 * vectors are compared with zero tolerance, since they are stored or negated but not computed.
 */
#include "physics/PhysicsWorld.h"
#include "physics_harness.h"

#include <gtest/gtest.h>

namespace {

using Water = PhysicsTest;

} // namespace

TEST_F(Water, NullVectorsKeepTheirValuesAndWaterOnIsLeftAlone) {
    PhysicsWorld& w = *phys_world;
    EXPECT_EQ(w.waterOn, 0);
    expect_vector_near(w.waterNormal, 0, -1, 0, 0.0f);
    expect_vector_near(w.waterPoint, 0, -7, 0, 0.0f);
    expect_vector_near(w.waterFlow, 0, 0, 0, 0.0f);
    EXPECT_EQ(w.waterCoefficient1, 300.0f);
    EXPECT_EQ(w.waterCoefficient2, 550.0f);

    w.setWater(1.5f, -2.5f, nullptr, nullptr, nullptr);
    EXPECT_EQ(w.waterCoefficient1, 1.5f);
    EXPECT_EQ(w.waterCoefficient2, -2.5f);
    expect_vector_near(w.waterNormal, 0, -1, 0, 0.0f);
    expect_vector_near(w.waterPoint, 0, -7, 0, 0.0f);
    expect_vector_near(w.waterFlow, 0, 0, 0, 0.0f);
    EXPECT_EQ(w.waterOn, 0);

    w.waterOn = 1;
    Vector3 normal = {0.6f, 0.8f, 0};
    Vector3 point = {0, 3, 0};
    Vector3 flow = {1, 0, 2};
    w.setWater(10, 20, &normal, &point, &flow);
    // The normal is stored negated, the point and flow as given.
    expect_vector_near(w.waterNormal, -0.6f, -0.8f, 0, 0.0f);
    expect_vector_near(w.waterPoint, 0, 3, 0, 0.0f);
    expect_vector_near(w.waterFlow, 1, 0, 2, 0.0f);
    EXPECT_EQ(w.waterOn, 1);
    // Only the point is given; negating the kept normal again would show as +0.6.
    w.setWater(0, 0, nullptr, &flow, nullptr);
    expect_vector_near(w.waterNormal, -0.6f, -0.8f, 0, 0.0f);
    expect_vector_near(w.waterPoint, 1, 0, 2, 0.0f);
    EXPECT_EQ(w.waterOn, 1);
}
