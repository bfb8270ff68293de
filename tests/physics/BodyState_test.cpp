/*
 * Exercises a body's motion state on its own, without a world: resetting it, keeping momentum in
 * step with spin, forming and combining time derivatives, and changing between world and body
 * axes. A derivative is itself a state whose fields hold rates, so it can be scaled by a time step
 * and added to an ordinary state. The definition supplies the mass and body inertia that these
 * calculations read.
 */
#include "physics/BodyState.h"

#include "physics/BodyDefinition.h"
#include "physics_harness.h"

#include <gtest/gtest.h>

namespace {

Matrix3 diagonal(float xx, float yy, float zz) {
    Matrix3 m{};
    m.m[0][0] = xx;
    m.m[1][1] = yy;
    m.m[2][2] = zz;
    return m;
}

} // namespace

TEST(BodyState, ClearGivesARestingStateAtTheOrigin) {
    BodyState s;
    // These fields get values other than the cleared ones first, so the checks fail if clear()
    // leaves them alone.
    s.position.set(1, 2, 3);
    s.stateFlags = 3;
    s.worldInverseInertia.setIdentity();
    s.clear();
    EXPECT_EQ(s.position.x, 0.0f);
    EXPECT_EQ(s.stateFlags, 0u);
    EXPECT_EQ(s.time, 0.0f);
    EXPECT_EQ(s.orientation.w, 1.0f);
    EXPECT_EQ(s.rotation.m[1][1], 1.0f);
    EXPECT_EQ(s.rotation.m[0][1], 0.0f);
    EXPECT_EQ(s.worldInverseInertia.m[0][0], 0.0f);
}

TEST(BodyState, SetAngularVelocityKeepsTheInvariantAndASingularInertiaGivesNoMomentum) {
    BodyState s;
    s.clear();
    s.worldInverseInertia = diagonal(2.0f, 4.0f, 0.5f);
    s.setAngularVelocity(Vector3{1.0f, 2.0f, 3.0f});
    // Momentum is the spin divided by the inverse inertia: 1 / 2, 2 / 4 and 3 / 0.5.
    EXPECT_FLOAT_EQ(s.angularMomentum.x, 0.5f);
    EXPECT_FLOAT_EQ(s.angularMomentum.y, 0.5f);
    EXPECT_FLOAT_EQ(s.angularMomentum.z, 6.0f);

    // A single zero makes the matrix singular, so y and z momentum are zero too although their
    // terms are 3. The velocity is stored all the same.
    s.worldInverseInertia = diagonal(0.0f, 3.0f, 3.0f); // cannot turn about x
    s.setAngularVelocity(Vector3{1.0f, 1.0f, 1.0f});
    EXPECT_EQ(s.angularVelocity.x, 1.0f);
    EXPECT_EQ(s.angularMomentum.x, 0.0f);
    EXPECT_EQ(s.angularMomentum.y, 0.0f);
    EXPECT_EQ(s.angularMomentum.z, 0.0f);
}

TEST(BodyState, TheDerivativeCarriesRatesAndNoAccumulators) {
    BodyDefinition d;
    d.inverseMass = 0.5f;
    d.bodyInverseInertia = diagonal(1.0f, 2.0f, 4.0f);
    BodyState s;
    s.clear();
    s.velocity.set(1, 0, 0);
    s.force.set(0, -4, 0);
    s.angularVelocity.set(0, 2, 0);
    BodyState k;
    s.derivative(d, k);
    EXPECT_EQ(k.position.x, 1.0f);
    // Force times inverse mass: -4 x 0.5 = -2.
    EXPECT_EQ(k.velocity.y, -2.0f);
    EXPECT_EQ(k.force.y, 0.0f);
    // 0.5 q(w, 0) q for the identity q: (0, 1, 0, 0).
    EXPECT_EQ(k.orientation.y, 1.0f);
    EXPECT_EQ(k.orientation.w, 0.0f);
    // No torque: angular rates stay zero.
    EXPECT_EQ(k.angularVelocity.y, 0.0f);
    EXPECT_EQ(k.angularMomentum.y, 0.0f);

    // The angular rate is the torque times the definition's body inertia, 1 x 4, while the
    // momentum rate is the torque itself. The state's world inertia is still zero from clear().
    s.torque.set(0, 0, 1);
    s.derivative(d, k);
    EXPECT_EQ(k.angularVelocity.z, 4.0f);
    EXPECT_EQ(k.angularMomentum.z, 1.0f);
    EXPECT_EQ(k.torque.z, 0.0f);

    k.scaleDerivative(0.5f);
    EXPECT_EQ(k.position.x, 0.5f);
    EXPECT_EQ(k.angularVelocity.z, 2.0f);
    // Adding the halved rates gives velocity 0 + 0.5 x -2 = -1. Force and torque stay as they
    // were, because the derivative carries zeros there.
    BodyState sum = s;
    sum.addDerivative(k);
    EXPECT_EQ(sum.position.x, 0.5f);
    EXPECT_EQ(sum.velocity.y, -1.0f);
    EXPECT_EQ(sum.force.y, -4.0f);
    EXPECT_EQ(sum.torque.z, 1.0f);
    EXPECT_EQ(sum.angularVelocity.z, 2.0f);
}

TEST(BodyState, WorldToLocalUndoesThePose) {
    BodyState s;
    s.clear();
    s.position.set(1, 2, 3);
    s.rotation.setFromAxisAngle(0, 1, 0, 1.5707964f); // body x is world -z
    Vector3 local;
    // The offset from the origin is (0, 0, -2), which is 2 along body x.
    s.worldToLocal(Vector3{1, 2, 1}, local);
    EXPECT_NEAR(local.x, 2.0f, 1e-6f);
    EXPECT_NEAR(local.y, 0.0f, 1e-6f);
    EXPECT_NEAR(local.z, 0.0f, 1e-6f);

    BodyDefinition d;
    d.bodyInverseInertia = diagonal(1.0f, 2.0f, 3.0f);
    // After the quarter turn body z lies along world x, so the terms 1 and 3 change places.
    s.updateWorldInverseInertia(d);
    EXPECT_NEAR(s.worldInverseInertia.m[0][0], 3.0f, 1e-6f);
    EXPECT_NEAR(s.worldInverseInertia.m[2][2], 1.0f, 1e-6f);
}
