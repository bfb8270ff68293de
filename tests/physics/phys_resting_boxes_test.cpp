#include "physics/ContactJoint.h"
#include "platform/Matrix3.h"
#include "tests/physics/physics_harness.h"
#include "tests/physics/physics_scene.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// Boxes (half extents 0.5 m, 1 kg) dropped onto the two-triangle floor, onto
// a massless box and onto each other come to rest flat on their faces and
// fall asleep.

namespace {

class RestingBoxes : public PhysicsScene {
protected:
    // A 1 kg box of half extents 0.5 at (x, y, z), turned by angle about z,
    // held by an object under the world root.
    RigidBody* box(float x, float y, float z, float angle = 0.0f) {
        BodyDefinition* d =
            phys_world->createDefinition(1.0f, SHAPE_BOX, 0.5f, 0.5f, 0.5f, nullptr);
        Matrix3 turn;
        turn.setFromAxisAngle(0.0f, 0.0f, 1.0f, angle);
        RigidBody* body = phys_world->createBody(d, {x, y, z}, &turn);
        object(root, body);
        return body;
    }
    // Steps until every body sleeps; the step count, or 0 after limit steps.
    static int steps_until_all_asleep(const std::vector<RigidBody*>& bodies, int limit) {
        for (int i = 1; i <= limit; ++i) {
            phys_world->step(0.02f);
            bool all = true;
            for (RigidBody* b : bodies) {
                all = all && (b->flags & RB_ASLEEP) != 0;
            }
            if (all) {
                return i;
            }
        }
        return 0;
    }
    // How far the body's axis nearest to the vertical is from it (1 - cosine).
    static float tilt(const RigidBody* body) {
        const Matrix3& r = body->state().rotation;
        float most = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            Vector3 local = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f,
                             axis == 2 ? 1.0f : 0.0f};
            Vector3 world;
            world.setRotated(r, local);
            most = std::fmax(most, std::fabs(world.y));
        }
        return 1.0f - most;
    }
};

// Wherever a box lands on the floor (inside one triangle, on the diagonal
// both share, with a corner on it), it rests on its face with a gap of at
// most a few centimetres and falls asleep within three seconds.
TEST_F(RestingBoxes, ABoxDroppedOnTheFloorRestsFlatAndSleeps) {
    struct Row {
        const char* where;
        float x;
        float z;
    };
    static const Row rows[] = {
        {"inside one triangle", -10.0f, 10.0f},
        {"centred on the diagonal", 0.0f, 0.0f},
        {"across the diagonal", 0.3f, 0.0f},
        {"a layout column", -5.25f, -6.75f},
    };
    floor(root);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        RigidBody* body = box(row.x, 1.5f, row.z);
        EXPECT_GT(steps_until_all_asleep({body}, 150), 0);
        const BodyState& s = body->state();
        EXPECT_GE(s.position.y - 0.5f, 0.0f);
        EXPECT_LE(s.position.y - 0.5f, 0.03f);
        EXPECT_NEAR(s.position.x, row.x, 0.01f);
        EXPECT_NEAR(s.position.z, row.z, 0.01f);
        EXPECT_LT(tilt(body), 1e-4f);
        phys_world->destroyBody(body);
    }
}

// Two contacts of one box standing for the same face keep one place: the
// box resting on the floor holds one contact per floor triangle it lies on,
// at the centre of its bottom face.
TEST_F(RestingBoxes, AFlatBoxHoldsOneContactAtTheCentreOfItsFace) {
    floor(root);
    RigidBody* body = box(-10.0f, 1.5f, 10.0f);
    ASSERT_GT(steps_until_all_asleep({body}, 150), 0);
    ASSERT_EQ(phys_world->contactCount, 1);
    auto* contact = static_cast<ContactJoint*>(phys_world->contacts.first());
    EXPECT_NEAR(contact->pointA.x, 0.0f, 1e-4f);
    EXPECT_NEAR(contact->pointA.z, 0.0f, 1e-4f);
    EXPECT_NEAR(contact->pointA.y, -0.5f, 0.03f);
    expect_vector_near(contact->normal, 0.0f, 1.0f, 0.0f, 1e-5f);
    phys_world->destroyBody(body);
}

// A box pushed half over the floor's far edge falls off it instead of
// resting on the part of its face the floor no longer covers.
TEST_F(RestingBoxes, ABoxHalfOverTheFloorsEdgeFallsOff) {
    floor(root);
    RigidBody* over = box(50.2f, 0.55f, 0.0f);
    for (int i = 0; i < 100; ++i) {
        phys_world->step(0.02f);
    }
    EXPECT_LT(over->state().position.y, 0.0f);
    phys_world->destroyBody(over);
}

TEST_F(RestingBoxes, ABoxOnAMasslessBoxRestsAndSleeps) {
    BodyDefinition* d = phys_world->createDefinition(0.0f, SHAPE_BOX, 5.0f, 1.0f, 5.0f, nullptr);
    RigidBody* ground = body_at(d, 0.0f, -1.0f, 0.0f);
    object(root, ground)->bound = scene_box({0.0f, -1.0f, 0.0f}, {5.0f, 1.0f, 5.0f});
    RigidBody* body = box(0.3f, 1.5f, 0.2f);
    EXPECT_GT(steps_until_all_asleep({body}, 150), 0);
    EXPECT_GE(body->state().position.y - 0.5f, 0.0f);
    EXPECT_LE(body->state().position.y - 0.5f, 0.03f);
    EXPECT_LT(tilt(body), 1e-4f);
    phys_world->destroyBody(body);
    phys_world->destroyBody(ground);
}

// A box dropped onto another comes to rest on it; the pair falls asleep,
// the lower box leaving the upper one asleep once both are still.
TEST_F(RestingBoxes, AStackOfTwoBoxesRestsAndSleeps) {
    floor(root);
    RigidBody* lower = box(-0.75f, 1.0f, -2.25f);
    RigidBody* upper = box(-0.75f, 2.5f, -2.25f);
    EXPECT_GT(steps_until_all_asleep({lower, upper}, 250), 0);
    float lowerGap = lower->state().position.y - 0.5f;
    float upperGap = upper->state().position.y - lower->state().position.y - 1.0f;
    EXPECT_GE(lowerGap, 0.0f);
    EXPECT_LE(lowerGap, 0.03f);
    EXPECT_GE(upperGap, 0.0f);
    EXPECT_LE(upperGap, 0.03f);
    EXPECT_LT(tilt(lower), 1e-4f);
    EXPECT_LT(tilt(upper), 1e-4f);
    // Asleep, they stay where they are.
    Vector3 before = upper->state().position;
    for (int i = 0; i < 50; ++i) {
        phys_world->step(0.02f);
    }
    expect_vector_near(upper->state().position, before.x, before.y, before.z, 1e-6f);
    phys_world->destroyBody(upper);
    phys_world->destroyBody(lower);
}

} // namespace

namespace {

// A column of ten boxes let go 1 mm apart stands and sleeps within 5 s,
// inside one floor triangle and across the edge the two triangles share:
// each box carries the load above it without being pushed down through it.
TEST_F(RestingBoxes, AColumnOfTenBoxesStandsAndSleeps) {
    struct Row {
        const char* what;
        float x;
        float z;
    };
    static const Row rows[] = {
        {"inside one triangle", -10.0f, 10.0f},
        {"across the shared edge", 0.0f, 0.0f},
    };
    floor(root);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<RigidBody*> column;
        for (int i = 0; i < 10; ++i) {
            column.push_back(box(row.x, 0.501f + 1.001f * float(i), row.z));
        }
        EXPECT_GT(steps_until_all_asleep(column, 250), 0);
        for (int i = 0; i < 10; ++i) {
            const Vector3& p = column[size_t(i)]->state().position;
            EXPECT_NEAR(p.x, row.x, 0.01f);
            EXPECT_NEAR(p.z, row.z, 0.01f);
            EXPECT_GE(p.y - 0.5f - 1.0f * float(i), 0.0f);
            EXPECT_LE(p.y - 0.5f - 1.0f * float(i), 0.03f * float(i + 1));
        }
        for (RigidBody* body : column) {
            phys_world->destroyBody(body);
        }
    }
}

// A box pressed 3 cm into the floor under a box resting on it rises back to
// the floor's surface within half a second and stays there.
TEST_F(RestingBoxes, ABoxPressedIntoTheFloorUnderALoadRisesBack) {
    floor(root);
    RigidBody* pressed = box(-10.0f, 0.47f, 10.0f);
    RigidBody* load = box(-10.0f, 1.49f, 10.0f);
    int risen = 0;
    for (int i = 1; i <= 100 && risen == 0; ++i) {
        phys_world->step(0.02f);
        if (pressed->state().position.y - 0.5f >= -0.002f) {
            risen = i;
        }
    }
    EXPECT_GT(risen, 0);
    EXPECT_LE(risen, 25);
    for (int i = 0; i < 100; ++i) {
        phys_world->step(0.02f);
        EXPECT_GE(pressed->state().position.y - 0.5f, -0.01f);
    }
    EXPECT_NEAR(load->state().position.y - pressed->state().position.y, 1.0f, 0.04f);
    phys_world->destroyBody(load);
    phys_world->destroyBody(pressed);
}

// A box driven at 2 m/s far into the floor (a tumbling stack's impacts do
// that) but with its middle still above the floor is pushed back out, not
// lost through it, and rises no faster than it came in; sunk past its
// middle it is behind the floor and falls through.
TEST_F(RestingBoxes, ABoxSunkDeepIntoTheFloorIsPushedBackOutWhileItsMiddleIsAbove) {
    struct Row {
        const char* what;
        float height; // of the centre above the floor
        bool out;     // rests on the floor at the end
    };
    static const Row rows[] = {
        {"sunk 0.2 m", 0.3f, true},
        {"sunk 0.45 m", 0.05f, true},
        {"sunk past its middle", -0.1f, false},
    };
    floor(root);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RigidBody* sunk = box(10.0f, row.height, -10.0f);
        sunk->state().velocity.set(0.0f, -2.0f, 0.0f);
        float fastest = 0.0f;
        for (int i = 0; i < 100; ++i) {
            phys_world->step(0.02f);
            fastest = std::fmax(fastest, sunk->state().velocity.y);
        }
        if (row.out) {
            EXPECT_NEAR(sunk->state().position.y, 0.5f, 0.03f);
            EXPECT_LE(fastest, 2.0f);
        } else {
            EXPECT_LT(sunk->state().position.y, -1.0f);
        }
        phys_world->destroyBody(sunk);
    }
}

// Without gravity a box enters another at 5 m/s. Up to the overlap allowance
// the pair makes a contact and parts; farther in, it is deep and passes
// through. Neither ever moves faster than it came in.
TEST_F(RestingBoxes, ABoxDrivenIntoAnotherPartsWithoutGainingSpeed) {
    struct Row {
        const char* what;
        float overlap; // of the cores when the run starts
        bool passes;   // the moving box comes out on the far side
    };
    static const Row rows[] = {
        {"touching", 0.0f, false},
        {"within the allowance", 0.05f, false},
        {"beyond the allowance", 0.3f, true},
    };
    phys_world->gravityOn = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RigidBody* still = box(0.0f, 0.0f, 0.0f);
        RigidBody* moving = box(0.0f, 1.0f - row.overlap, 0.0f);
        moving->state().velocity.set(0.0f, -5.0f, 0.0f);
        float fastest = 0.0f;
        for (int i = 0; i < 60; ++i) {
            phys_world->step(0.02f);
            for (RigidBody* b : {still, moving}) {
                fastest = std::fmax(fastest, b->state().velocity.length());
            }
        }
        EXPECT_LE(fastest, 5.0f + 1e-3f);
        float apart = moving->state().position.y - still->state().position.y;
        if (row.passes) {
            EXPECT_LT(apart, -1.0f);
        } else {
            EXPECT_GT(apart, 1.0f);
        }
        phys_world->destroyBody(moving);
        phys_world->destroyBody(still);
    }
}

} // namespace
