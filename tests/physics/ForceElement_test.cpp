/*
 * Checks the force and torque that one force element adds to a body. An element has a kind that
 * picks the formula, a point, an axis and two coefficients; each table row applies one to a fresh
 * body and compares the accumulators in world axes. Further tests cover an attached part, whose
 * load goes to its root, and a sleeping body, which has to stay asleep. Forces accumulate in the
 * body's current state.
 */
#include "physics/ForceElement.h"

#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using ForceElements = PhysicsTest;

// One element on a root body with the given motion; world-axes results.
struct ElementCase {
    const char* name;
    // Written in the rows as kind, point, axis, first coefficient, second coefficient.
    ForceElement element;
    Vector3 velocity;
    Vector3 angularVelocity;
    // The body is turned a quarter about y: body x is world -z, body z world x.
    bool turned;
    Vector3 force;
    Vector3 torque;
};

// Kind 4 acts on the velocity along the axis: (3, 0, 4) has 4 along z, times -2 is -8. Kind 3
// takes the remainder across the axis: 3 x -1 = -3. Kind 0x30004 has to behave as 4. For kind 1
// the torque is (0, 0, 0.1) x (-0.1, 0, 0) = (0, -0.01, 0).
const ElementCase element_cases[] = {
    {"axis drag", {4, {0, 0, 0}, {0, 0, 1}, -2.0f, 0.0f}, {3, 0, 4}, {}, false, {0, 0, -8}, {}},
    // The same in body axes: body velocity (3, 0, 4), body force (0, 0, -8).
    {"axis drag turned",
     {4, {0, 0, 0}, {0, 0, 1}, -2.0f, 0.0f},
     {4, 0, -3},
     {},
     true,
     {-8, 0, 0},
     {}},
    {"high bits ignored",
     {0x30004, {0, 0, 0}, {0, 0, 1}, -2.0f, 0.0f},
     {3, 0, 4},
     {},
     false,
     {0, 0, -8},
     {}},
    {"cross drag", {3, {0, 0, 0}, {0, 0, 1}, -1.0f, 0.0f}, {3, 0, 4}, {}, false, {-3, 0, 0}, {}},
    // A wing at 10 m/s forward: 0.5 x 10^2 along body y.
    {"wing", {5, {0, 0, 0}, {0, 1, 0}, 0.0f, 0.5f}, {0, 0, -10}, {}, false, {0, 50, 0}, {}},
    {"wing turned", {5, {0, 0, 0}, {0, 1, 0}, 0.0f, 0.5f}, {10, 0, 0}, {}, true, {0, 50, 0}, {}},
    {"air drag at rest", {1, {5, 5, 5}, {0, 1, 0}, 9.0f, 9.0f}, {}, {}, false, {}, {}},
    // -0.05 v at (0, 0, 0.1), whatever the element's point and coefficients.
    {"air drag",
     {1, {5, 5, 5}, {0, 1, 0}, 9.0f, 9.0f},
     {2, 0, 0},
     {},
     false,
     {-0.1f, 0, 0},
     {0, -0.01f, 0}},
    // k x the point's velocity (1, 0, 0) + (0, 0, 1) x (1, 0, 0).
    {"drag",
     {2, {1, 0, 0}, {0, 1, 0}, 3.0f, 0.0f},
     {1, 0, 0},
     {0, 0, 1},
     false,
     {3, 3, 0},
     {0, 0, 3}},
    {"other kind", {6, {1, 0, 0}, {0, 1, 0}, 3.0f, 3.0f}, {1, 2, 3}, {1, 1, 1}, false, {}, {}},
    {"kind 0", {0, {1, 0, 0}, {0, 1, 0}, 3.0f, 3.0f}, {1, 2, 3}, {1, 1, 1}, false, {}, {}},
};

void PrintTo(const ElementCase& row, std::ostream* out) {
    *out << row.name;
}

// PhysicsTest supplies the world and the parameter interface supplies the row.
class ElementForces : public PhysicsTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(ElementForces, AddTheirTermToTheBody) {
    const ElementCase& row = GetParam();
    Matrix3 quarter;
    quarter.setFromAxisAngle(0, 1, 0, 1.5707964f);
    RigidBody* body = phys_world->createBody(sphere_definition(1.0f), Vector3{0, 0, 0},
                                             row.turned ? &quarter : nullptr);
    // Motion is written straight into the state. The accumulators are not reset here, so the
    // expected values also rely on a new body starting with no force or torque.
    body->state().velocity = row.velocity;
    body->state().angularVelocity = row.angularVelocity;
    row.element.apply(body);
    expect_vector_near(body->state().force, row.force.x, row.force.y, row.force.z);
    expect_vector_near(body->state().torque, row.torque.x, row.torque.y, row.torque.z);
}

// Test names may hold letters, digits and underscores but no spaces, hence the replacement. They
// must also be unique, so two rows may not share a name.
INSTANTIATE_TEST_SUITE_P(Rows, ElementForces, ::testing::ValuesIn(element_cases),
                         [](const ::testing::TestParamInfo<ElementCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

} // namespace

TEST_F(ForceElements, OnAnAttachedPartThePointIsCarriedToTheRoot) {
    RigidBody* root = body_at(sphere_definition(1.0f));
    Matrix3 quarter;
    quarter.setFromAxisAngle(0, 1, 0, 1.5707964f);
    // The part is turned a quarter so that the test can tell whether its rotation is applied to
    // the element's point. If it were, the point would be (0, 0, 1) and the torque (2, 0, 0).
    RigidBody* part =
        phys_world->createAttachedBody(root, sphere_definition(1.0f), Vector3{0, 0, 2}, &quarter);
    root->state().velocity.set(0, 1, 0);
    ForceElement drag = {2, {1, 0, 0}, {0, 1, 0}, -2.0f, 0.0f};
    drag.apply(part);
    // The element's point is taken in the root's axes, offset by the part's
    // origin: (1, 0, 2).
    expect_vector_near(root->state().force, 0, -2, 0);
    // Force is -2 x (0, 1, 0), and (1, 0, 2) x (0, -2, 0) = (4, 0, -2).
    expect_vector_near(root->state().torque, 4, 0, -2);
    // Zero tolerance: the part's own accumulators must stay untouched.
    expect_vector_near(part->state().force, 0, 0, 0, 0.0f);
}

TEST_F(ForceElements, NeitherWakeNorAskForAnotherIntegration) {
    RigidBody* body = body_at(sphere_definition(1.0f));
    body->state().velocity.set(3, 0, 4);
    body->sleep();
    // Set again after sleep(), so the expected force does not depend on what sleeping does to the
    // velocity.
    body->state().velocity.set(3, 0, 4);
    // Marks the other state as valid beforehand. If apply() cleared the flag, the last check would
    // fail.
    body->otherState().stateFlags |= BS_VALID;
    ForceElement drag = {4, {0, 0, 0}, {0, 0, 1}, -2.0f, 0.0f};
    drag.apply(body);
    expect_vector_near(body->state().force, 0, 0, -8);
    EXPECT_NE(body->flags & RB_ASLEEP, 0u);
    EXPECT_NE(body->otherState().stateFlags & BS_VALID, 0u);
}
