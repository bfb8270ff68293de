#include "physics/CollisionShape.h"
#include "physics/PhysicsServices.h"
#include "physics/phys_world_tree.h"
#include "platform/Matrix3.h"
#include "tests/physics/contact_harness.h"
#include "tests/physics/physics_scene.h"

#include <gtest/gtest.h>

namespace {

std::vector<SeenEvent> events_of(unsigned code) {
    std::vector<SeenEvent> out;
    for (const SeenEvent& e : seen_events) {
        if (e.code == code) {
            out.push_back(e);
        }
    }
    return out;
}

int listed() {
    int count = 0;
    for (T_ListNode* n = phys_active_collision_list().first(); n != nullptr; n = n->next()) {
        ++count;
    }
    return count;
}

class CollisionPass : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        seen_events.clear();
        phys_services.sendEvent = record_event;
    }
    void TearDown() override {
        phys_services = PhysicsServices{};
        PhysicsScene::TearDown();
    }
    // A touch-only capsule along y, 1 m long, its centre at height y: a wheel
    // probe. Upside down, its first core vertex is the upper end.
    RigidBody* probe(float y, bool upsideDown) {
        BodyDefinition* d =
            phys_world->createDefinition(1.0f, SHAPE_CAPSULE_Y, 0.5f, 0.1f, 0, nullptr);
        Matrix3 turn;
        turn.setIdentity();
        if (upsideDown) {
            turn.setFromAxisAngle(1, 0, 0, 3.14159265f);
        }
        RigidBody* body = phys_world->createBody(d, {2, y, 3}, &turn);
        body->flags |= RB_TOUCHONLY;
        body->otherState() = body->state();
        return body;
    }
    void listObject(Resource* object) {
        ResourceRef handle;
        handle.bind(object);
        phys_set_active_collision(handle);
    }
};

TEST_F(CollisionPass, AWheelProbeThroughTheFloorTouchesItWithTheTrianglesNormal) {
    floor(root);
    RigidBody* wheel = probe(0.2f, false);
    GameInstanceResource* car = object(root, wheel);
    car->bound = scene_box({2, 0.2f, 3}, {1, 1, 1});
    listObject(car);
    EXPECT_EQ(phys_world->detectCollisions(), 0); // touches are no contacts
    std::vector<SeenEvent> touches = events_of(0x20);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].target, car->id);
    EXPECT_EQ(touches[0].distance, 0.0f);
    expect_point_near(touches[0].normal, 0, 1, 0);
    expect_point_near(touches[0].pointB, 2, 0, 3);
    // The pass consumed the list and cleared the mark.
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(car->flags & RIF_UPDATECOLLISION, 0u);
}

TEST_F(CollisionPass, AnUpsideDownProbeTouchesNothing) {
    floor(root);
    RigidBody* wheel = probe(0.2f, true);
    GameInstanceResource* car = object(root, wheel);
    car->bound = scene_box({2, 0.2f, 3}, {1, 1, 1});
    listObject(car);
    phys_world->detectCollisions();
    EXPECT_TRUE(events_of(0x20).empty());
}

TEST_F(CollisionPass, BoxesTouchingOnOneFaceAreWalkedInto) {
    GameInstanceResource* ground = floor(root);
    ground->bound = scene_box({0, 0, 0}, {50, 0.5f, 50});
    RigidBody* wheel = probe(0.2f, false);
    GameInstanceResource* car = object(root, wheel);
    car->bound = scene_box({2, 1.5f, 3}, {1, 1, 1}); // centre distance 1.5 = 0.5 + 1
    listObject(car);
    phys_world->detectCollisions();
    EXPECT_EQ(events_of(0x20).size(), 1u);

    seen_events.clear();
    car->bound.center.y = 1.5001f;
    listObject(car);
    phys_world->detectCollisions();
    EXPECT_TRUE(events_of(0x20).empty());
}

TEST_F(CollisionPass, SleepingOrNonCollidingObjectsAreNotWalkedAndMoversAreMarked) {
    floor(root);
    RigidBody* wheel = probe(0.2f, false);
    GameInstanceResource* car = object(root, wheel);
    car->bound = scene_box({2, 0.2f, 3}, {1, 1, 1});
    wheel->flags |= RB_ASLEEP;
    listObject(car);
    phys_world->detectCollisions();
    EXPECT_TRUE(events_of(0x20).empty());
    wheel->flags &= ~RB_ASLEEP;

    car->firstChild()->flags |= RIF_NOCOLLISION;
    listObject(car);
    phys_world->detectCollisions();
    EXPECT_TRUE(events_of(0x20).empty());
    car->firstChild()->flags &= ~RIF_NOCOLLISION;

    // A walked mover is no partner until it is integrated again.
    listObject(car);
    phys_world->detectCollisions();
    EXPECT_NE(wheel->otherState().stateFlags & BS_HANDLED, 0u);
}

TEST_F(CollisionPass, AWorldBodyThatDoesNotLoadStopsTheWalk) {
    floor(root);
    GameInstanceResource* keeper = gameNode(root, RIF_OBJECT, scene_box({0, -100, 0}, {1, 1, 1}));
    root->data.owner.bind(keeper);
    static uint32_t answer = 0;
    answer = 0xFFFFFFF0u; // no such physics instance
    phys_services.getInfo = [](ResourceRef&, int code, int) {
        return code == 1 ? static_cast<int>(answer) : 0;
    };
    RigidBody* wheel = probe(0.2f, false);
    GameInstanceResource* car = object(root, wheel);
    car->bound = scene_box({2, 0.2f, 3}, {1, 1, 1});
    listObject(car);
    phys_world->detectCollisions();
    EXPECT_TRUE(events_of(0x20).empty());

    // Without an answer the world body is activeRoot.
    answer = 0;
    listObject(car);
    phys_world->detectCollisions();
    std::vector<SeenEvent> touches = events_of(0x20);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].bodyB, phys_world->activeRoot);
}

} // namespace
