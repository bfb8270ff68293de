/*
 * Checks the mass properties a definition gets from its mass, shape type and sizes: inverse
 * inertia, inertia and volume. A table drives the first test, which creates a definition per row
 * in the fixture's world, compares it with the row and destroys it again. The second test takes a
 * finished box definition and replaces its values with those of a sphere. Both include sizes for
 * which no inverse exists and zeros are expected.
 */
#include "physics/BodyDefinition.h"

#include "physics/CollisionShape.h"
#include "physics_harness.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A definition of mass with a shape of type and sizes, mass properties computed.
struct Row {
    const char* name;
    float mass;
    int type;
    float a, b, c;
    float xx, yy, zz; // diagonal of bodyInverseInertia
    // Capsule rows expect 0 here even when their sizes are not zero.
    float volume;
    bool regular; // inertia is the inverse (else zero)
};

// The sphere's inverse is 2.5 / (m r^2) = 2.5 / (2 x 0.25) = 5. Box sizes are half extents: volume
// 8 x 1 x 2 x 3 = 48 and xx = 3 / (m (b^2 + c^2)) = 3 / 13. A capsule has 2 / (m r^2) = 80000
// about its own axis and 12 / (m (4 a^2 + 3 b^2)) = 12 / 0.008175 = 1467.89 across it.
const Row rows[] = {
    {"sphere", 2.0f, SHAPE_SPHERE, 0.5f, 0, 0, 5.0f, 5.0f, 5.0f, 0.5235988f, true},
    {"box", 1.0f, SHAPE_BOX, 1.0f, 2.0f, 3.0f, 3.0f / 13.0f, 0.3f, 0.6f, 48.0f, true},
    {"capsule x", 0.01f, SHAPE_CAPSULE_X, 0.45f, 0.05f, 0, 80000.0f, 1467.8899f, 1467.8899f, 0,
     true},
    {"capsule y", 0.01f, SHAPE_CAPSULE_Y, 0.45f, 0.05f, 0, 1467.8899f, 80000.0f, 1467.8899f, 0,
     true},
    {"capsule z", 0.01f, SHAPE_CAPSULE_Z, 0.45f, 0.05f, 0, 1467.8899f, 1467.8899f, 80000.0f, 0,
     true},
    // Degenerate sizes: a term whose divisor is 0 is 0 and the inertia is zero.
    {"sphere of radius 0", 1.0f, SHAPE_SPHERE, 0.0f, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, false},
    {"box flat in two directions", 1.0f, SHAPE_BOX, 1.0f, 0.0f, 0.0f, 0.0f, 3.0f, 3.0f, 0.0f,
     false},
    {"box of no size", 1.0f, SHAPE_BOX, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
    {"capsule of radius 0", 1.0f, SHAPE_CAPSULE_Y, 0.5f, 0.0f, 0, 12.0f, 0.0f, 12.0f, 0.0f, false},
    {"capsule of no size", 1.0f, SHAPE_CAPSULE_Y, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, false},
    {"massless box", 0.0f, SHAPE_BOX, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 48.0f, false},
};

// A wanted value of 0 would divide by zero, so there the absolute error is returned.
float relative(float got, float want) {
    return want == 0.0f ? std::fabs(got) : std::fabs(got - want) / std::fabs(want);
}

void expect_zero_off_diagonal(const Matrix3& m) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (r != c) {
                EXPECT_EQ(m.m[r][c], 0.0f) << r << "," << c;
            }
        }
    }
}

using BodyDefinitionMass = PhysicsTest;

} // namespace

// With zero mass the whole inverse is zero, yet the volume stays 48 because it depends on the
// sizes alone.
TEST_F(BodyDefinitionMass, ComputesTheTableAndZeroesWhatCannotTurn) {
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BodyDefinition* d = phys_world->createDefinition(r.mass, r.type, r.a, r.b, r.c, nullptr);
        const Matrix3& inv = d->bodyInverseInertia;
        EXPECT_LT(relative(inv.m[0][0], r.xx), 1e-5f);
        EXPECT_LT(relative(inv.m[1][1], r.yy), 1e-5f);
        EXPECT_LT(relative(inv.m[2][2], r.zz), 1e-5f);
        expect_zero_off_diagonal(inv);
        EXPECT_LT(relative(d->collisionShape()->volume, r.volume), 1e-6f);
        EXPECT_EQ(d->volume, d->collisionShape()->volume);
        const Matrix3& in = d->inertia;
        expect_zero_off_diagonal(in);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(in.m[i][i]));
            // One zero term in the inverse is enough to zero the whole inertia: the flat box has
            // 0, 3, 3 and still expects no inertia about y or z.
            if (r.regular) {
                EXPECT_LT(relative(in.m[i][i] * inv.m[i][i], 1.0f), 1e-6f);
            } else {
                EXPECT_EQ(in.m[i][i], 0.0f);
            }
        }
        phys_world->destroyDefinition(d);
    }
}

TEST_F(BodyDefinitionMass, SphereMassPropertiesOverrideTheShapeType) {
    BodyDefinition* d = phys_world->createDefinition(4.0f, SHAPE_BOX, 1.0f, 2.0f, 3.0f, nullptr);
    // A non-zero offset is planted so that its reset to 0 can be seen below.
    d->collisionShape()->coreOffset.set(1.0f, 1.0f, 1.0f);
    d->setSphereMassProperties(2.0f);
    // Mass 4 and radius 2 give 2.5 / (4 x 2^2) = 2.5 / 16, and the volume is 4.18879 x 2^3.
    EXPECT_FLOAT_EQ(d->bodyInverseInertia.m[1][1], 2.5f / 16.0f);
    EXPECT_FLOAT_EQ(d->inertia.m[2][2], 16.0f / 2.5f);
    EXPECT_FLOAT_EQ(d->collisionShape()->volume, 4.1887903f * 8.0f);
    EXPECT_EQ(d->collisionShape()->coreOffset.x, 0.0f);

    // Radius 0 makes the divisor 0, so inverse, inertia and volume all become 0 instead of
    // infinite.
    d->setSphereMassProperties(0.0f);
    EXPECT_EQ(d->bodyInverseInertia.m[0][0], 0.0f);
    EXPECT_EQ(d->inertia.m[0][0], 0.0f);
    EXPECT_EQ(d->collisionShape()->volume, 0.0f);
}
