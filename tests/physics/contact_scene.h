#pragma once

// The contact tests on the world's own step: the scene builder's world with
// the event recorder in the physics table. Bodies and massless box floors
// become objects under the world root, so the collision pass finds the pairs.

#include "tests/physics/contact_harness.h"
#include "tests/physics/physics_scene.h"

class ContactScene : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        phys_services = PhysicsServices{};
        seen_events.clear();
        phys_services.sendEvent = record_event;
    }
    void TearDown() override {
        PhysicsScene::TearDown();
        phys_services = PhysicsServices{};
        EXPECT_EQ(phys_world->pairCacheCount, 0);
        EXPECT_EQ(phys_world->overlapCount, 0);
    }

    // body as an object under the world root.
    GameInstanceResource* place(RigidBody* body) { return object(root, body); }
    // A massless box as an object under the world root, its top face at
    // y = top; the object's box is the body's.
    RigidBody* floorBox(float top = 0.0f, float half = 5.0f) {
        RigidBody* b = massless_box(top, half);
        place(b)->bound = scene_box(b->state().position, {half, 1.0f, half});
        return b;
    }
};
