/*
 * Checks how updateCompoundMass rebuilds a body's mass data from the bodies attached to it. Each
 * case builds a root in phys_world, attaches its children, calls updateCompoundMass once after the
 * last one, and then reads the root's definition and states and the children's attachments. By
 * default the root's own mass is left out and its origin moves to the children's centre of mass,
 * while the children keep their world poses. The parameterised cases at the end feed in inertia
 * that cannot be inverted and step the world to see that the states stay finite.
 */
#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace {

using CompoundMass = PhysicsTest;

const float HALF_PI = 1.5707964f;

// The position is in world space, not in the parent's axes; for a turned parent the stored
// attachment position therefore differs from the x, y, z given here.
RigidBody* child_at(RigidBody* parent, BodyDefinition* d, float x, float y, float z) {
    return phys_world->createAttachedBody(parent, d, Vector3{x, y, z}, nullptr);
}

// Off-diagonal elements must be near zero as well. The tolerance is absolute, so 0.0f asks for
// exact equality, and an element that is not a number fails at any tolerance.
void expect_diagonal(const Matrix3& m, float xx, float yy, float zz, float tolerance = 1e-5f) {
    const float expected[3][3] = {{xx, 0, 0}, {0, yy, 0}, {0, 0, zz}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(m.m[r][c], expected[r][c], tolerance) << r << "," << c;
        }
    }
}

} // namespace

TEST_F(CompoundMass, TwoChildrenSumByTheParallelAxisRule) {
    PhysicsWorld& w = *phys_world;
    Matrix3 yaw;
    yaw.setFromAxisAngle(0, 1, 0, HALF_PI);
    // The root's own 5 kg are not part of the compound.
    RigidBody* root = w.createBody(sphere_definition(5.0f), Vector3{0, 0, 0}, &yaw);
    Vector3 left;
    Vector3 right = {1, 0, 0};
    // The first argument is the point to convert and the second receives the result, so one vector
    // may serve as both.
    root->localToWorld(&right, right);
    Vector3 minusX = {-1, 0, 0};
    root->localToWorld(&minusX, left);
    // Unit spheres of 1 kg: inverse inertia 2.5.
    w.createAttachedBody(root, sphere_definition(1.0f, 0, 1.0f), right, nullptr);
    w.createAttachedBody(root, sphere_definition(1.0f, 0, 1.0f), left, nullptr);
    w.updateCompoundMass(root);

    const BodyDefinition& d = *root->bodyDefinition();
    EXPECT_FLOAT_EQ(d.inverseMass, 0.5f);
    // Each child brings 1 / 2.5 = 0.4 about its own centre. About x that sums to 0.8; about y and
    // z each child adds 1 kg x (1 m)^2, giving 2 x 1.4 = 2.8. The inverses are 1.25 and 0.357143.
    expect_diagonal(d.inertia, 0.8f, 2.8f, 2.8f);
    expect_diagonal(d.bodyInverseInertia, 1.25f, 0.357143f, 0.357143f);
    EXPECT_FLOAT_EQ(d.linearDamping, -0.01f);
    EXPECT_FLOAT_EQ(d.angularDamping, -0.02f);
    EXPECT_EQ(d.flags & BD_MASSLESS, 0u);
    // A tenth of the compound's mass: 0.2 for 2 kg here, 0.4 for 4 kg in the next test.
    EXPECT_FLOAT_EQ(root->eventThreshold, 0.2f);
    expect_vector_near(root->state().position, 0, 0, 0);
    // Turned a quarter about y, the long axis of the pair lies along world z.
    for (const BodyState& s : root->states) {
        expect_diagonal(s.worldInverseInertia, 0.357143f, 0.357143f, 1.25f);
    }
}

TEST_F(CompoundMass, MassFromShapeKeepsTheRootsOwnMassAndOrigin) {
    PhysicsWorld& w = *phys_world;
    RigidBody* root = body_at(sphere_definition(4.0f), 1.0f, 2.0f, 3.0f);
    root->flags |= RB_MASSFROMSHAPE;
    // Without the flag the compound would be this child alone, with inverse mass 1 and the origin
    // moved to x = 3. With it the child adds neither mass nor a shift.
    child_at(root, sphere_definition(1.0f), 3.0f, 2.0f, 3.0f);
    w.updateCompoundMass(root);
    const BodyDefinition& d = *root->bodyDefinition();
    EXPECT_FLOAT_EQ(d.inverseMass, 0.25f);
    // The 4 kg sphere of radius 0.5: 2.5 / (4 x 0.25).
    expect_diagonal(d.bodyInverseInertia, 2.5f, 2.5f, 2.5f);
    expect_vector_near(root->state().position, 1, 2, 3);
    EXPECT_FLOAT_EQ(root->eventThreshold, 0.4f);
    // The shape is still rebuilt: 2 + 0.55 + 0.01.
    EXPECT_NEAR(d.collisionShape()->boundingRadius, 2.56f, 1e-5f);
}

TEST_F(CompoundMass, TheOriginMovesToTheCentreAndNoChildMoves) {
    PhysicsWorld& w = *phys_world;
    Matrix3 yaw;
    yaw.setFromAxisAngle(0, 1, 0, HALF_PI);
    RigidBody* root = w.createBody(sphere_definition(1.0f), Vector3{5, 0, 0}, &yaw);
    RigidBody* light = child_at(root, sphere_definition(1.0f), 5, 0, 0);
    // The quarter turn carries the root's x axis to world -z, so this child lies at local x = 2.
    // The centre is (1 x 0 + 3 x 2) / 4 = 1.5 along local x, world z = -1.5, which leaves the
    // children at -1.5 and 0.5.
    RigidBody* heavy = child_at(root, sphere_definition(3.0f), 5, 0, -2);
    std::vector<PoseRecord> before = descendant_poses(root);
    w.updateCompoundMass(root);
    expect_same_poses(before, descendant_poses(root));
    expect_vector_near(root->states[0].position, 5, 0, -1.5f);
    expect_vector_near(root->states[1].position, 5, 0, -1.5f);
    expect_vector_near(light->attachment->position, -1.5f, 0, 0);
    expect_vector_near(heavy->attachment->position, 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(root->inverseMass(), 0.25f);
}

TEST_F(CompoundMass, AnAttachedRootShiftsItsAttachmentAndRecomputesItsParent) {
    PhysicsWorld& w = *phys_world;
    RigidBody* top = body_at(sphere_definition(1.0f));
    RigidBody* middle = child_at(top, sphere_definition(1.0f), 2, 0, 0);
    Matrix3 turn;
    turn.setFromAxisAngle(0, 0, 1, 0.7f);
    // Turn the middle body within its attachment, so that the shift of its
    // attachment position goes through the attachment rotation.
    middle->state().orientation.setFromMatrix(turn);
    // A state holds its turn both as a quaternion and as a matrix; both have to agree before the
    // attachment is made from it.
    middle->state().rotation.setFromQuaternion(middle->state().orientation);
    phys_make_attachment(middle);
    Vector3 a = {1, 0, 0};
    Vector3 b = {1, 0, -2};
    middle->localToWorld(&a, a);
    middle->localToWorld(&b, b);
    w.createAttachedBody(middle, sphere_definition(1.0f), a, nullptr);
    w.createAttachedBody(middle, sphere_definition(3.0f), b, nullptr);
    // The children's centre: (1, 0, -1.5) in the middle body's axes.
    Vector3 centre = {1, 0, -1.5f};
    // Converted before the update, which moves the middle body's origin and would make the same
    // local point mean another place.
    middle->localToWorld(&centre, centre);
    std::vector<PoseRecord> before = descendant_poses(top);
    w.updateCompoundMass(middle);
    // Both levels are re-centred: the middle body moves to its children's
    // centre, and they stay in place seen through both attachments.
    std::vector<PoseRecord> after = descendant_poses(top);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].body, middle);
    expect_vector_near(after[0].position, centre.x, centre.y, centre.z);
    // The first record is the middle body, which is meant to move; only its two children must keep
    // their poses.
    expect_same_poses({before.begin() + 1, before.end()}, {after.begin() + 1, after.end()});
    EXPECT_FLOAT_EQ(middle->inverseMass(), 0.25f);
    // The top body's own 1 kg is left out, so it ends with the 4 kg of its only child.
    EXPECT_FLOAT_EQ(top->inverseMass(), 0.25f);
    // Both origins are now at the children's centre.
    expect_vector_near(top->state().position, centre.x, centre.y, centre.z);
    expect_vector_near(middle->state().position, centre.x, centre.y, centre.z);
    expect_vector_near(middle->attachment->position, 0, 0, 0);
}

TEST_F(CompoundMass, ACentreCloserThanTheToleranceMovesNothing) {
    PhysicsWorld& w = *phys_world;
    RigidBody* root = body_at(sphere_definition(1.0f), 1, 1, 1);
    RigidBody* child = child_at(root, sphere_definition(1.0f), 1.002f, 1, 1);
    w.updateCompoundMass(root);
    // |c|^2 = 0.000004, below 0.00001.
    expect_vector_near(root->state().position, 1, 1, 1, 0.0f);
    // The offset is kept as it was; the tolerance covers the rounding of 1.002f - 1.
    EXPECT_NEAR(child->attachment->position.x, 0.002f, 1e-7f);
}

TEST_F(CompoundMass, MasslessChildrenMakeAMasslessCompoundThatIsNotIntegrated) {
    PhysicsWorld& w = *phys_world;
    RigidBody* root = body_at(sphere_definition(2.0f), 0, 10, 0);
    child_at(root, sphere_definition(0.0f), 1, 10, 0);
    child_at(root, sphere_definition(0.0f), -1, 10, 0);
    w.updateCompoundMass(root);
    const BodyDefinition& d = *root->bodyDefinition();
    EXPECT_NE(d.flags & BD_MASSLESS, 0u);
    EXPECT_EQ(d.inverseMass, 0.0f);
    expect_diagonal(d.inertia, 0, 0, 0, 0.0f);
    expect_diagonal(d.bodyInverseInertia, 0, 0, 0, 0.0f);
    EXPECT_EQ(d.linearDamping, 0.0f);
    EXPECT_EQ(d.angularDamping, 0.0f);
    // With no mass to scale from, the threshold is a fixed 1000.
    EXPECT_EQ(root->eventThreshold, 1000.0f);
    w.step(0.02f);
    EXPECT_EQ(w.statistics[PHYS_STAT_INTEGRATIONS], 0);
    expect_vector_near(root->state().position, 0, 10, 0, 0.0f);
}

// Children whose own inertia cannot be inverted, and compounds whose sum cannot.
struct DegenerateCase {
    const char* name;
    // Each child: position and a marker for its inverse inertia (0 that of a
    // unit sphere, 1 zero, 2 infinite, 3 not a number).
    Vector3 positions[2];
    int kinds[2];
    // Entries past count are not attached.
    int count;
    // The expected inertia sum; all zero when it is singular.
    float xx, yy, zz;
};

const DegenerateCase degenerate_cases[] = {
    // Only the parallel-axis term of the child without inertia counts.
    {"zero inverse inertia", {{1, 0, 0}, {-1, 0, 0}}, {0, 1}, 2, 0.4f, 2.4f, 2.4f},
    {"infinite inverse inertia", {{1, 0, 0}, {-1, 0, 0}}, {0, 2}, 2, 0.4f, 2.4f, 2.4f},
    {"not a number", {{1, 0, 0}, {-1, 0, 0}}, {0, 3}, 2, 0.4f, 2.4f, 2.4f},
    // Points on one line, along an axis or skewed, and one point at the centre.
    {"points on the x axis", {{1, 0, 0}, {-1, 0, 0}}, {1, 1}, 2, 0, 0, 0},
    {"points on a skewed line", {{0.3f, 0.7f, 1.1f}, {-0.6f, -1.4f, -2.2f}}, {1, 1}, 2, 0, 0, 0},
    {"one point", {{0.5f, 0.25f, 0}, {}}, {2}, 1, 0, 0, 0},
};

// GoogleTest finds this by the argument's namespace, so it must stay beside DegenerateCase;
// without it a failing row is printed as raw bytes.
void PrintTo(const DegenerateCase& row, std::ostream* out) {
    *out << row.name;
}

class CompoundDegenerate : public PhysicsTest,
                           public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(CompoundDegenerate, KeepsFiniteStates) {
    const DegenerateCase& row = GetParam();
    PhysicsWorld& w = *phys_world;
    RigidBody* root = body_at(sphere_definition(1.0f));
    for (int i = 0; i < row.count; ++i) {
        BodyDefinition* d = sphere_definition(1.0f, 0, 1.0f);
        Matrix3& inverse = d->bodyInverseInertia;
        if (row.kinds[i] == 1) {
            inverse.setZero();
        } else if (row.kinds[i] == 2) {
            inverse.m[1][1] = std::numeric_limits<float>::infinity();
        } else if (row.kinds[i] == 3) {
            // A single bad element, even off the diagonal, makes the child's whole own inertia
            // count as zero.
            inverse.m[0][2] = std::numeric_limits<float>::quiet_NaN();
        }
        const Vector3& p = row.positions[i];
        child_at(root, d, p.x, p.y, p.z);
    }
    w.updateCompoundMass(root);
    const BodyDefinition& d = *root->bodyDefinition();
    EXPECT_TRUE(is_finite(d.inertia));
    EXPECT_TRUE(is_finite(d.bodyInverseInertia));
    expect_diagonal(d.inertia, row.xx, row.yy, row.zz);
    // A zero xx marks the singular rows. Two points on the x axis sum to (0, 2, 2), yet the whole
    // inertia is expected to be zero, not just the x part.
    if (row.xx == 0.0f) {
        expect_diagonal(d.bodyInverseInertia, 0, 0, 0, 0.0f);
    }
    root->wake();
    for (int i = 0; i < 5; ++i) {
        root->addTorque(Vector3{1, 2, 3});
        // Pushing away from the origin tries to turn the body too, beside the plain torque.
        root->addForceAtLocalPoint(Vector3{0, 0, 4}, &row.positions[0]);
        w.step(0.02f);
    }
    EXPECT_TRUE(is_finite(root->states[0]));
    EXPECT_TRUE(is_finite(root->states[1]));
    if (row.xx == 0.0f) {
        // A compound without inertia does not turn.
        expect_vector_near(root->state().angularVelocity, 0, 0, 0, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CompoundDegenerate, ::testing::ValuesIn(degenerate_cases),
                         [](const ::testing::TestParamInfo<DegenerateCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // GoogleTest allows only letters, digits and underscores in these
                                 // names, and they must be unique, so rows may not differ in
                                 // punctuation alone. The cast is needed because isalnum is
                                 // undefined for negative char values.
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });
