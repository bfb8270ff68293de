#include "physics/CollisionShape.h"
#include "physics/PhysicsServices.h"
#include "physics/phys_child_index.h"
#include "physics/phys_world_tree.h"
#include "platform/Matrix3.h"
#include "platform/sys_token.h"
#include "tests/physics/contact_harness.h"
#include "tests/physics/physics_scene.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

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
    // A 1 kg sphere of the given radius at height y, held by an object under
    // the world root.
    RigidBody* ball(float y, float radius = 0.5f) {
        RigidBody* body = body_at(sphere_definition(1.0f, 0, radius), 2.0f, y, 3.0f);
        object(root, body);
        return body;
    }
    static PairCacheEntry* pair_of(RigidBody* body) { return body->pairChain; }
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

// What a collision event's contact held during the call.
struct SeenSurface {
    float friction;
    float restitution;
};
inline std::vector<SeenSurface> seen_surfaces;

void record_surface(ResourceRef& target, ResourceRef* sender, unsigned code, int argument) {
    if (auto* contact = static_cast<ContactJoint*>(sys_token_get(argument, TOKEN_CONTACT))) {
        seen_surfaces.push_back({contact->friction, contact->restitution});
    }
    record_event(target, sender, code, argument);
}

// A ball falling 2 m onto the floor meets it in step 32 at vn = -6.268678
// m/s and leaves at -e (vn + 0.2) - 0.2, e being the ball's restitution
// times the floor's 0.2; the contact takes the smaller friction.
TEST_F(CollisionPass, ABallDroppedOnTheFloorRebounds) {
    struct Row {
        float restitution;
        float friction;
        float rebound;
        float contactFriction;
    };
    static const Row rows[] = {
        {5.0f, 0.9f, 5.868678f, 0.6f},
        {1.0f, 0.3f, 1.013736f, 0.3f},
    };
    floor(root);
    phys_services.sendEvent = record_surface;
    for (const Row& row : rows) {
        seen_surfaces.clear();
        RigidBody* body = ball(2.5f);
        CollisionShape* shape = body->bodyDefinition()->collisionShape();
        shape->restitution = row.restitution;
        shape->friction = row.friction;
        for (int i = 0; i < 31; ++i) {
            phys_world->step(0.02f);
        }
        EXPECT_LT(body->state().velocity.y, -6.0f) << row.restitution;
        phys_world->step(0.02f);
        EXPECT_NEAR(body->state().velocity.y, row.rebound, 2e-4f) << row.restitution;
        ASSERT_EQ(seen_surfaces.size(), 1u) << row.restitution;
        EXPECT_FLOAT_EQ(seen_surfaces[0].friction, row.contactFriction);
        EXPECT_FLOAT_EQ(seen_surfaces[0].restitution, row.restitution * 0.2f);
        phys_world->destroyBody(body);
    }
}

TEST_F(CollisionPass, ASphereReleasedAboveTheFloorComesToRestOnItAndSleeps) {
    floor(root);
    RigidBody* body = ball(0.6f);
    EXPECT_GT(steps_until_asleep(body, 100), 0);
    float gap = body->state().position.y - 0.5f;
    EXPECT_GE(gap, 0.0f);
    EXPECT_LE(gap, 0.03f);
}

// A box whose core sank into the floor past its middle is deep against its
// triangle; lifted and dropped again, it lands on the floor instead of
// falling through.
TEST_F(CollisionPass, ABodyOnceSunkIntoAFloorTriangleLandsOnItAgain) {
    floor(root);
    BodyDefinition* d = phys_world->createDefinition(1.0f, SHAPE_BOX, 0.5f, 0.5f, 0.5f, nullptr);
    RigidBody* body = body_at(d, 5.0f, -0.1f, -5.0f);
    GameInstanceResource* crate = object(root, body);
    body->otherState() = body->state();
    listObject(crate);
    EXPECT_EQ(phys_world->detectCollisions(), 0);
    ASSERT_NE(pair_of(body), nullptr);
    EXPECT_NE(pair_of(body)->flags & PAIR_DEEP, 0u);

    for (BodyState& s : body->states) {
        s.position.y = 1.5f;
    }
    float lowest = 1.5f;
    for (int i = 0; i < 100; ++i) {
        phys_world->step(0.02f);
        lowest = std::fmin(lowest, body->state().position.y);
    }
    EXPECT_GT(lowest, 0.45f);
    ASSERT_NE(pair_of(body), nullptr);
    EXPECT_EQ(pair_of(body)->flags & PAIR_DEEP, 0u);
}

// The compound's own shape only gates the tests of its attached bodies (a
// sphere of radius 0.6 about its origin): a box core gates while it is
// within its swept radius and 0.02 of the triangle; a sphere lets the
// pre-test of its bounding radius decide.
TEST_F(CollisionPass, ACompoundsOwnShapeGatesItsAttachedBodies) {
    struct Row {
        const char* what;
        int type;
        float height;
        int contacts;
    };
    static const Row rows[] = {
        {"box core 0.11 m above", SHAPE_BOX, 0.61f, 0},
        {"box core 0.015 m above", SHAPE_BOX, 0.515f, 1},
        {"small sphere, pre-test passed", SHAPE_SPHERE, 0.61f, 1},
        {"small sphere beyond the pre-test", SHAPE_SPHERE, 1.01f, 0},
    };
    floor(root);
    for (const Row& row : rows) {
        BodyDefinition* own =
            phys_world->createDefinition(1.0f, row.type, 0.5f, 0.5f, 0.5f, nullptr);
        if (row.type == SHAPE_SPHERE) {
            own->collisionShape()->sweptRadius = 0.1f;
            own->collisionShape()->boundingRadius = 1.0f;
        }
        RigidBody* compound = body_at(own, 5.0f, row.height, -5.0f);
        RigidBody* child = phys_world->createAttachedBody(
            compound, sphere_definition(1.0f, 0, 0.6f), compound->state().position, nullptr);
        for (RigidBody* b : {compound, child}) {
            b->otherState() = b->state();
        }
        listObject(object(root, compound));
        EXPECT_EQ(phys_world->detectCollisions(), row.contacts) << row.what;
        EXPECT_EQ(phys_world->contactCount, row.contacts) << row.what;
        if (row.contacts != 0) {
            auto* contact = static_cast<ContactJoint*>(phys_world->contacts.first());
            EXPECT_EQ(contact->firstBody(), child) << row.what;
            EXPECT_EQ(contact->secondBody(), phys_world->activeRoot) << row.what;
        }
        phys_world->destroyBody(compound);
        EXPECT_EQ(phys_world->pairCacheCount, 0) << row.what;
        phys_world->updateContacts();
    }
}

// A ball resting on the floor holds a contact and a pair entry on one of
// its triangles' cache entries. A later pass over a tiled grid of 800 small
// triangles fills the cache and recycles the floor's entries, the least
// recently used: the pair entries go with them and the contact at its next
// update, without reading the features it kept.
TEST_F(CollisionPass, RecyclingATriangleEntryDropsItsPairsAndContacts) {
    floor(root);
    RigidBody* resting = ball(0.5f);
    resting->otherState() = resting->state();
    listObject(resting->owner.getResource());
    ASSERT_EQ(phys_world->detectCollisions(), 1);
    auto* contact = static_cast<ContactJoint*>(phys_world->contacts.first());
    ASSERT_NE(contact->triangleEntry.target(), nullptr);
    TrackedPtr held;
    held.moveTo(contact);
    ASSERT_GT(resting->pairCount, 0);
    phys_world->resolveImpacts();

    const int cells = 20;
    const float cell = 0.1f;
    std::vector<Vector3> points;
    std::vector<std::array<uint32_t, 3>> corners;
    for (int i = 0; i <= cells; ++i) {
        for (int k = 0; k <= cells; ++k) {
            points.push_back({30.0f + cell * float(i), 0.0f, 30.0f + cell * float(k)});
        }
    }
    for (uint32_t i = 0; i < uint32_t(cells); ++i) {
        for (uint32_t k = 0; k < uint32_t(cells); ++k) {
            uint32_t a = i * (cells + 1) + k;
            uint32_t b = a + cells + 1;
            corners.push_back({a, a + 1, b});
            corners.push_back({b, a + 1, b + 1});
        }
    }
    GameInstanceResource* grid = gameNode(root, 0, scene_box({31, 0, 31}, {1, 0.01f, 1}));
    setTriangles(grid, points, corners);
    RigidBody* big = body_at(sphere_definition(1.0f, 0, 1.0f), 31.0f, 1.0f, 31.0f);
    object(root, big);
    big->otherState() = big->state();
    phys_world->time = 1.0f;
    listObject(big->owner.getResource());
    phys_world->detectCollisions();

    EXPECT_EQ(phys_world->triangleCacheCount, PhysicsWorld::TRIANGLE_CACHE_SIZE);
    EXPECT_EQ(resting->pairCount, 0);
    for (PairCacheEntry* e = phys_world->pairCacheList; e != nullptr; e = e->next) {
        EXPECT_NE(e->triangle.target(), nullptr);
    }
    ASSERT_NE(held.target(), nullptr);
    EXPECT_EQ(contact->triangleEntry.target(), nullptr);
    EXPECT_EQ(contact->isValid(), 0);
    phys_world->updateContacts();
    EXPECT_EQ(held.target(), nullptr);
    EXPECT_EQ(resting->flags & RB_INCONTACT, 0u);
}

// A swept point whose step runs down through the floor touches the second
// triangle where its path crosses; one already in contact stops after the
// first triangle.
TEST_F(CollisionPass, ASweptPointTouchesWhereItsPathCrossesUntilInContact) {
    floor(root);
    for (bool inContact : {false, true}) {
        seen_events.clear();
        RigidBody* dart = ball(0.3f, 0.05f);
        dart->flags |= RB_SWEPTPOINT;
        dart->state().position = {5.0f, 0.3f, -5.0f};
        dart->otherState() = dart->state();
        dart->otherState().position.y = -0.1f;
        phys_update_body_bounds(dart); // the box of its path
        if (inContact) {
            dart->flags |= RB_INCONTACT;
        }
        listObject(dart->owner.getResource());
        EXPECT_EQ(phys_world->detectCollisions(), 0);
        std::vector<SeenEvent> touches = events_of(0x20);
        ASSERT_EQ(touches.size(), inContact ? 0u : 1u);
        if (!inContact) {
            EXPECT_EQ(touches[0].surface, 1);
            EXPECT_EQ(touches[0].distance, 0.0f);
            expect_point_near(touches[0].pointB, 5, 0, -5);
        }
        phys_world->destroyBody(dart);
    }
}

// A probe attached to a car is no partner of its own: the pass reaches it
// through the car, whose box around the probe gates it.
TEST_F(CollisionPass, AnAttachedProbeTouchesTheFloorThroughItsCar) {
    floor(root);
    struct Row {
        float height;
        size_t touches;
    };
    static const Row rows[] = {{0.3f, 1}, {0.7f, 0}};
    for (const Row& row : rows) {
        seen_events.clear();
        BodyDefinition* d = phys_world->createDefinition(100.0f, SHAPE_BOX, 1, 0.25f, 1, nullptr);
        RigidBody* car = body_at(d, 5.0f, row.height, -5.0f);
        car->flags |= RB_MASSFROMSHAPE;
        BodyDefinition* p =
            phys_world->createDefinition(0.01f, SHAPE_CAPSULE_Y, 0.3f, 0.05f, 0.0f, nullptr);
        RigidBody* probe =
            phys_world->createAttachedBody(car, p, {5.0f, row.height - 0.35f, -5.0f}, nullptr);
        probe->flags |= RB_TOUCHONLY;
        phys_world->updateCompoundMass(car);
        for (RigidBody* b : {car, probe}) {
            b->otherState() = b->state();
        }
        GameInstanceResource* holder = object(root, car);
        probe->owner.bind(holder);
        listObject(holder);
        EXPECT_EQ(phys_world->detectCollisions(), 0);
        std::vector<SeenEvent> touches = events_of(0x20);
        ASSERT_EQ(touches.size(), row.touches) << row.height;
        if (row.touches != 0) {
            EXPECT_EQ(touches[0].bodyA, probe);
            EXPECT_EQ(touches[0].distance, 0.0f);
            EXPECT_NEAR(touches[0].pointB.y, 0.0f, 1e-6f);
        }
        phys_world->destroyBody(car);
    }
}

// Touch-only bodies other than probes get touches from the triangle's
// polyhedron while they overlap it, with the (negative) gap between the
// surfaces, and never a contact.
TEST_F(CollisionPass, TouchOnlyBodiesTouchTheFloorWithTheirGap) {
    struct Row {
        const char* what;
        int type;
        float height;
        bool touched;
        float distance;
    };
    static const Row rows[] = {
        {"sphere 0.01 deep", SHAPE_SPHERE, 0.49f, true, -0.01f},
        {"sphere 0.01 above", SHAPE_SPHERE, 0.51f, false, 0.0f},
        {"capsule along x lying 0.01 deep", SHAPE_CAPSULE_X, 0.09f, true, -0.01f},
    };
    floor(root);
    for (const Row& row : rows) {
        seen_events.clear();
        // Sphere radius 0.5; capsule half length 0.5, radius 0.1.
        float b = row.type == SHAPE_SPHERE ? 0.0f : 0.1f;
        RigidBody* body =
            body_at(phys_world->createDefinition(1.0f, row.type, 0.5f, b, 0.0f, nullptr), 5.0f,
                    row.height, -5.0f);
        body->flags |= RB_TOUCHONLY;
        body->otherState() = body->state();
        listObject(object(root, body));
        EXPECT_EQ(phys_world->detectCollisions(), 0) << row.what;
        EXPECT_EQ(phys_world->contactCount, 0) << row.what;
        std::vector<SeenEvent> touches = events_of(0x20);
        ASSERT_EQ(touches.size(), row.touched ? 1u : 0u) << row.what;
        if (row.touched) {
            EXPECT_EQ(touches[0].bodyA, body) << row.what;
            EXPECT_EQ(touches[0].bodyB, phys_world->activeRoot) << row.what;
            EXPECT_NEAR(touches[0].distance, row.distance, 1e-4f) << row.what;
            expect_point_near(touches[0].normal, 0, 1, 0);
            EXPECT_NEAR(touches[0].pointB.y, 0.0f, 1e-5f) << row.what;
        }
        phys_world->destroyBody(body);
    }
}

// The floor's data unloading gives its cache entries back: the same as
// recycling for the pairs and contacts that held them.
TEST_F(CollisionPass, ReleasingTheFloorsEntriesDropsTheirPairsAndContacts) {
    GameInstanceResource* ground = floor(root);
    RigidBody* resting = ball(0.5f);
    resting->otherState() = resting->state();
    listObject(resting->owner.getResource());
    ASSERT_EQ(phys_world->detectCollisions(), 1);
    TrackedPtr held;
    held.moveTo(static_cast<ContactJoint*>(phys_world->contacts.first()));
    ASSERT_GT(phys_world->pairCacheCount, 0);
    ground->data.release();
    EXPECT_EQ(phys_world->triangleCacheCount, 0);
    EXPECT_EQ(phys_world->pairCacheCount, 0);
    EXPECT_EQ(resting->pairCount, 0);
    phys_world->updateContacts();
    EXPECT_EQ(held.target(), nullptr);
    EXPECT_EQ(phys_world->contactCount, 0);
}

TEST_F(CollisionPass, NoContactFromBehindATriangleOrWithoutTriangleTests) {
    struct Row {
        const char* what;
        float height;
        unsigned definitionFlags;
        int contacts;
    };
    static const Row rows[] = {
        {"resting on the front", 0.5f, 0, 1},
        {"centre behind the floor", -0.3f, 0, 0},
        {"no triangle tests", 0.5f, BD_NOTRIANGLES, 0},
    };
    floor(root);
    for (const Row& row : rows) {
        RigidBody* body = ball(row.height);
        body->bodyDefinition()->flags |= row.definitionFlags;
        body->otherState() = body->state();
        listObject(body->owner.getResource());
        EXPECT_EQ(phys_world->detectCollisions(), row.contacts) << row.what;
        EXPECT_EQ(phys_world->contactCount, row.contacts) << row.what;
        phys_world->destroyBody(body);
        phys_world->updateContacts();
        EXPECT_EQ(phys_world->contactCount, 0) << row.what;
    }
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

// Nodes that have not loaded are asked to load whether the mover's box misses
// them (in the background) or overlaps them (at once); records made at run
// time load at the request.
TEST_F(CollisionPass, UnloadedNodesBesideAndUnderTheMoverAreAskedToLoad) {
    floor(root);
    GameInstanceResource* far = gameNode(root, 0, scene_box({0, -100, 0}, {1, 1, 1}));
    GameInstanceResource* near = gameNode(root, 0, scene_box({2, 0.2f, 3}, {2, 2, 2}));
    RigidBody* wheel = probe(0.2f, false);
    GameInstanceResource* car = object(root, wheel);
    car->bound = scene_box({2, 0.2f, 3}, {1, 1, 1});
    far->setLoaded(0);
    near->setLoaded(0);
    listObject(car);
    phys_world->detectCollisions();
    EXPECT_TRUE(far->isLoaded());
    EXPECT_TRUE(near->isLoaded());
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

// A traffic manager stand-in that records its notices, and a car answering
// the obstacle questions from a row.
struct ObstacleRow {
    int obstacle;     // answer to getInfo 62
    bool placed;      // answers 2 with (1, 2, 3)
    bool moving;      // answers 3 with (4, 5, 6)
    size_t clears;    // clearObstacle calls of one pass
    bool notes;       // the walk's nodes are noted
    Vector3 velocity; // noted velocity
};

struct NoteSeen {
    uint32_t node;
    uint32_t obstacle;
    Vector3 position;
    Vector3 velocity;
    float radius;
};

class RecordingTraffic : public PhysicsTraffic {
public:
    void clearObstacle(ResourceRef& obstacle) override { cleared.push_back(obstacle.id()); }
    void noteObstacleContact(ResourceRef& node, ResourceRef& obstacle, const Vector3& position,
                             const Vector3& velocity, float radius) override {
        notes.push_back({node.id(), obstacle.id(), position, velocity, radius});
    }
    std::vector<uint32_t> cleared;
    std::vector<NoteSeen> notes;
};

RecordingTraffic* traffic = nullptr;
const ObstacleRow* answering = nullptr;
std::vector<int> asked;   // getInfo codes asked, in order
std::vector<int> written; // Vector3 tokens that resolved during their call

int answer_obstacle(ResourceRef&, int code, int argument) {
    asked.push_back(code);
    auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR));
    if (code == 62) {
        return answering->obstacle;
    }
    if (out == nullptr || (code == 2 && !answering->placed) || (code == 3 && !answering->moving)) {
        return 0;
    }
    written.push_back(argument);
    *out = code == 2 ? Vector3{1, 2, 3} : Vector3{4, 5, 6};
    return 1;
}

TEST_F(CollisionPass, ObstaclesForTrafficAreClearedOncePerPassAndNotedOnTheNodesTheyMeet) {
    GameInstanceResource* ground = floor(root);
    RigidBody* wheel = probe(0.2f, false);
    GameInstanceResource* car = object(root, wheel);
    car->bound = scene_box({2, 0.2f, 3}, {1, 1, 1});
    phys_services.getInfo = answer_obstacle;

    // No traffic, without the entry or without a manager: nobody is asked.
    ObstacleRow none = {1, true, true, 0, false, {}};
    answering = &none;
    asked.clear();
    traffic = nullptr;
    listObject(car);
    phys_world->detectCollisions();
    phys_services.trafficManager = [] { return static_cast<PhysicsTraffic*>(traffic); };
    listObject(car);
    phys_world->detectCollisions();
    EXPECT_TRUE(asked.empty());

    static const ObstacleRow rows[] = {
        {0, true, true, 0, false, {}},
        {1, true, true, 1, true, {4, 5, 6}},
        {1, true, false, 1, true, {0, 0, 0}},
        {1, false, true, 1, false, {}},
    };
    RecordingTraffic manager;
    traffic = &manager;
    for (const ObstacleRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.obstacle << row.placed << row.moving);
        answering = &row;
        manager.cleared.clear();
        manager.notes.clear();
        listObject(car);
        phys_world->detectCollisions();
        ASSERT_EQ(manager.cleared.size(), row.clears);
        if (row.clears != 0) {
            EXPECT_EQ(manager.cleared[0], car->id);
        }
        if (!row.notes) {
            EXPECT_TRUE(manager.notes.empty());
            continue;
        }
        // The root and the floor, never the car itself.
        ASSERT_EQ(manager.notes.size(), 2u);
        EXPECT_EQ(manager.notes[0].node, root->id);
        EXPECT_EQ(manager.notes[1].node, ground->id);
        for (const NoteSeen& note : manager.notes) {
            EXPECT_EQ(note.obstacle, car->id);
            expect_point_near(note.position, 1, 2, 3);
            expect_point_near(note.velocity, row.velocity.x, row.velocity.y, row.velocity.z);
            EXPECT_EQ(note.radius, 2.0f);
        }
    }
    // Every position and velocity went through a token that lived for its call.
    ASSERT_FALSE(written.empty());
    for (int token : written) {
        EXPECT_EQ(sys_token_get(token, TOKEN_VECTOR), nullptr);
    }
    traffic = nullptr;
}

} // namespace

namespace {

// A root holding many objects side by side is walked through an index of its
// children. A touch-only ball touches the balls that overlap it; outside
// code run by a touch may change the root's children or move a body, and
// the walk then meets what a walk over every child would.
class CrowdedRoot : public CollisionPass {
protected:
    static constexpr int kBalls = 30;
    void SetUp() override {
        CollisionPass::SetUp();
        RigidBody* m = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
        m->flags |= RB_TOUCHONLY;
        m->otherState() = m->state();
        mover = object(root, m);
        for (int i = 0; i < kBalls; ++i) {
            // Balls 10 to 12 overlap the mover, the others lie far along x.
            float x = i >= 10 && i <= 12 ? 0.3f * float(i - 11) : 20.0f + float(i);
            RigidBody* b = body_at(sphere_definition(1.0f), x, 0.0f, 0.0f);
            b->otherState() = b->state();
            bodies.push_back(b);
            objects.push_back(object(root, b));
        }
        crowd = this;
        phys_services.sendEvent = on_event;
    }
    void TearDown() override {
        crowd = nullptr;
        CollisionPass::TearDown();
    }
    // The balls the mover touched, by number, in order.
    std::vector<int> touched() const {
        std::vector<int> out;
        for (const SeenEvent& e : events_of(0x20)) {
            for (int i = 0; i < kBalls; ++i) {
                if (e.bodyB == bodies[size_t(i)]) {
                    out.push_back(i);
                }
            }
        }
        return out;
    }
    static void on_event(ResourceRef& target, ResourceRef* sender, unsigned code, int argument) {
        record_event(target, sender, code, argument);
        if (crowd != nullptr && crowd->action && !crowd->acted) {
            crowd->acted = true;
            crowd->action();
        }
    }

    static inline CrowdedRoot* crowd = nullptr;
    GameInstanceResource* mover = nullptr;
    std::vector<RigidBody*> bodies;
    std::vector<GameInstanceResource*> objects;
    std::function<void()> action;
    bool acted = false;
};

TEST_F(CrowdedRoot, TheWalkMeetsTheOverlappingChildrenInChildOrder) {
    ASSERT_NE(ChildIndex::of(root), nullptr);
    listObject(mover);
    phys_world->detectCollisions();
    EXPECT_EQ(touched(), (std::vector<int>{10, 11, 12}));
}

TEST_F(CrowdedRoot, AHandlerRemovingTheNextSiblingKeepsTheWalkSound) {
    action = [this] { objects[11]->detachFromParent(); };
    listObject(mover);
    phys_world->detectCollisions();
    EXPECT_EQ(touched(), (std::vector<int>{10, 12}));
    root->appendChild(objects[11]); // back into the tree, which frees it
}

TEST_F(CrowdedRoot, AHandlerMovingABodyAcrossTheRootIsFollowed) {
    action = [this] {
        RigidBody* far = bodies[25];
        for (BodyState& s : far->states) {
            s.position.set(0.0f, 0.6f, 0.0f);
        }
        phys_world->propagatePose(far);
    };
    listObject(mover);
    phys_world->detectCollisions();
    EXPECT_EQ(touched(), (std::vector<int>{10, 11, 12, 25}));
}

} // namespace
