#pragma once

// Shared set-up of the contact tests: owners that record the events the
// physics table delivers (code, sender, and a copy of the record read through
// its token during the call) and a massless box as floor, for the tests that
// call the contact operations on chosen pairs themselves.

#include "physics/ContactJoint.h"
#include "physics/OverlapRecord.h"
#include "physics/PairCache.h"
#include "platform/sys_token.h"
#include "resources/Resource.h"
#include "resources/ResourceDescriptor.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "tests/physics/physics_harness.h"

#include <memory>
#include <vector>

// One delivered event with the fields of its record as they were during the call.
struct SeenEvent {
    uint32_t target;
    bool withSender;
    unsigned code;
    int token;
    bool resolved;
    RigidBody* bodyA;
    RigidBody* bodyB;
    Vector3 pointA;
    Vector3 pointB;
    Vector3 normal;
    float distance;
    float impulse;
    int surface;
};

inline void expect_point_near(const Vector3& v, float x, float y, float z,
                              float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

inline std::vector<SeenEvent> seen_events;

inline void record_event(ResourceRef& target, ResourceRef* sender, unsigned code, int argument) {
    SeenEvent e = {};
    e.target = target.id();
    e.withSender = sender != nullptr;
    e.code = code;
    e.token = argument;
    int kind = code == 1 ? TOKEN_CONTACT : TOKEN_TOUCH;
    auto* record = static_cast<ContactJoint*>(sys_token_get(argument, kind));
    e.resolved = record != nullptr;
    if (record != nullptr) {
        e.bodyA = record->firstBody();
        e.bodyB = record->secondBody();
        e.pointA = record->pointA;
        e.pointB = record->pointB;
        e.normal = record->normal;
        e.distance = record->distance;
        e.impulse = record->impulse;
        e.surface = record->surface;
    }
    seen_events.push_back(e);
}

// The events seen with code, in order.
inline std::vector<SeenEvent> events_of(unsigned code) {
    std::vector<SeenEvent> out;
    for (const SeenEvent& e : seen_events) {
        if (e.code == code) {
            out.push_back(e);
        }
    }
    return out;
}

// A massless box of half extents (half, 1, half) whose top face lies at y = top.
inline RigidBody* massless_box(float top = 0.0f, float half = 5.0f) {
    BodyDefinition* d = phys_world->createDefinition(0.0f, SHAPE_BOX, half, 1.0f, half, nullptr);
    return body_at(d, 0.0f, top - 1.0f, 0.0f);
}

// Keeps a body at rest awake for about 130 steps, as waking does: its force
// average starts high.
inline void keep_awake(RigidBody* body) {
    body->forceAverage.set(0.0f, 100000.0f, 0.0f);
}

inline ContactJoint* first_contact() {
    return static_cast<ContactJoint*>(phys_world->contacts.first());
}

class ContactTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        seen_events.clear();
        phys_services.sendEvent = record_event;
    }
    void TearDown() override {
        // Massless bodies stay out of the tree, so clear does not reach them.
        for (RigidBody* b : massless) {
            phys_world->destroyBody(b);
        }
        PhysicsTest::TearDown();
        EXPECT_EQ(phys_world->pairCacheCount, 0);
        EXPECT_EQ(phys_world->overlapCount, 0);
        owners.clear();
    }

    // Game object record number n, with a run-time id of the engine's, that
    // owns body.
    Resource* own(RigidBody* body, uint32_t n) {
        Resource* owner = owner_record(n);
        body->owner.bind(owner);
        return owner;
    }
    Resource* owner_record(uint32_t n) {
        for (const Owner& o : owners) {
            if (o.number == n) {
                return o.record.get();
            }
        }
        ResourceDescriptor descriptor;
        descriptor.type = UC_IGAME;
        descriptor.id = res_engine.allocRuntimeId();
        owners.push_back({n, std::make_unique<Resource>(&descriptor)});
        return owners.back().record.get();
    }
    // A massless box whose top face lies at y = top.
    RigidBody* floor_box(float top = 0.0f, float half = 5.0f) {
        RigidBody* b = massless_box(top, half);
        massless.push_back(b);
        return b;
    }

private:
    struct Owner {
        uint32_t number;
        std::unique_ptr<Resource> record;
    };
    std::vector<Owner> owners;
    std::vector<RigidBody*> massless;
};

inline RigidBody* box_body(float mass, float half, float x, float y, float z) {
    BodyDefinition* d = phys_world->createDefinition(mass, SHAPE_BOX, half, half, half, nullptr);
    return body_at(d, x, y, z);
}
