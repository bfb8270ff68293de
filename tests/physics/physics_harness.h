#pragma once

// Shared set-up of the physics tests: a world initialised for each test and
// cleared after it, body makers, and the routine that steps the world and
// records chosen bodies' states, whose results the tests compare with the
// recurrences they compute beside it in double.

#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        phys_services = PhysicsServices{};
        phys_world->init();
    }
    void TearDown() override {
        phys_world->clear();
        phys_services = PhysicsServices{};
        EXPECT_EQ(phys_world->bodyCount, 0);
        EXPECT_EQ(phys_world->definitionCount, 0);
        EXPECT_EQ(phys_world->jointCount, 0);
    }
};

// A sphere definition of radius 0.5 with extra definition flags.
inline BodyDefinition* sphere_definition(float mass, unsigned extraFlags = 0, float radius = 0.5f) {
    BodyDefinition* d =
        phys_world->createDefinition(mass, SHAPE_SPHERE, radius, 0.0f, 0.0f, nullptr);
    d->flags |= extraFlags;
    return d;
}

// A root body of definition at position.
inline RigidBody* body_at(BodyDefinition* d, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    Vector3 p = {x, y, z};
    return phys_world->createBody(d, p, nullptr);
}

// One body's current state after a step.
struct StepRecord {
    Vector3 position;
    Vector3 velocity;
    Vector3 angularVelocity;
    Vector3 angularMomentum;
    Quaternion orientation;
    bool asleep;
};

// Steps the world n times by dt and records body's current state after each
// step (element i is after step i + 1).
inline std::vector<StepRecord> run_steps(RigidBody* body, int n, float dt = 0.02f) {
    std::vector<StepRecord> records;
    for (int i = 0; i < n; ++i) {
        phys_world->step(dt);
        const BodyState& s = body->state();
        records.push_back({s.position, s.velocity, s.angularVelocity, s.angularMomentum,
                           s.orientation, (body->flags & RB_ASLEEP) != 0});
    }
    return records;
}

// The number of the step at whose end body falls asleep, or 0 when it is still
// awake after limit steps.
inline int steps_until_asleep(RigidBody* body, int limit, float dt = 0.02f) {
    for (int i = 1; i <= limit; ++i) {
        phys_world->step(dt);
        if ((body->flags & RB_ASLEEP) != 0) {
            return i;
        }
    }
    return 0;
}

// Whether body is among parent's children.
inline bool is_child_of(const RigidBody* body, const RigidBody* parent) {
    for (const RigidBody* c = parent->firstChild; c != nullptr; c = c->nextSibling) {
        if (c == body) {
            return true;
        }
    }
    return false;
}

inline float length_of(const Vector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

inline bool is_finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool is_finite(const Matrix3& m) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(m.m[r][c])) {
                return false;
            }
        }
    }
    return true;
}

// Whether every value of the state that integration writes is finite.
inline bool is_finite(const BodyState& s) {
    const Quaternion& q = s.orientation;
    return is_finite(s.position) && is_finite(s.velocity) && is_finite(s.angularVelocity) &&
           is_finite(s.angularMomentum) && is_finite(s.rotation) &&
           is_finite(s.worldInverseInertia) && std::isfinite(q.x) && std::isfinite(q.y) &&
           std::isfinite(q.z) && std::isfinite(q.w);
}

// A descendant's world pose as its attachment chain places it: the pose of the
// top body's current state composed with each Attachment on the way down.
struct PoseRecord {
    const RigidBody* body;
    Vector3 position;
    Matrix3 rotation;
};

// Records every body below top (depth first) at the pose its attachments give
// it, composed from top's current state.
inline void record_descendant_poses(const RigidBody* top, std::vector<PoseRecord>& out,
                                    const Vector3* position = nullptr,
                                    const Matrix3* rotation = nullptr) {
    const Vector3& p = position != nullptr ? *position : top->state().position;
    const Matrix3& r = rotation != nullptr ? *rotation : top->state().rotation;
    for (const RigidBody* child = top->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->attachment == nullptr) {
            continue;
        }
        PoseRecord record = {child, {}, {}};
        record.position.setRotated(r, child->attachment->position);
        record.position.add(p);
        record.rotation.setProduct(r, child->attachment->rotation);
        out.push_back(record);
        record_descendant_poses(child, out, &record.position, &record.rotation);
    }
}

inline std::vector<PoseRecord> descendant_poses(const RigidBody* top) {
    std::vector<PoseRecord> out;
    record_descendant_poses(top, out);
    return out;
}

// Every body recorded before is recorded after at the same pose.
inline void expect_same_poses(const std::vector<PoseRecord>& before,
                              const std::vector<PoseRecord>& after, float tolerance = 1e-5f) {
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(before[i].body, after[i].body);
        EXPECT_NEAR(before[i].position.x, after[i].position.x, tolerance) << i;
        EXPECT_NEAR(before[i].position.y, after[i].position.y, tolerance) << i;
        EXPECT_NEAR(before[i].position.z, after[i].position.z, tolerance) << i;
        EXPECT_LT(before[i].rotation.distanceSq(after[i].rotation), tolerance * tolerance) << i;
    }
}

inline void expect_vector_near(const Vector3& v, float x, float y, float z,
                               float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}
