/*
 * Checks how the world tree keeps up with moving bodies. A body's sweep sets the box of its
 * instance, the owning object's bound is refitted from that, and an object that no longer fits its
 * zone is moved to another parent. Integration puts the owner on the active collision list, which
 * phys_update_world_tree works through. The tests drive these stages one at a time by setting body
 * states and bounds by hand, and one test runs them together through a whole step.
 */
#include "physics/phys_world_tree.h"

#include "physics/CollisionShape.h"
#include "platform/T_List.h"
#include "resources/RefNode.h"
#include "tests/physics/physics_scene.h"

#include <gtest/gtest.h>

namespace {

// Counts the nodes themselves without looking at what they refer to, so a node whose object has
// been deleted still counts until the upkeep removes it.
int listed() {
    int count = 0;
    for (T_ListNode* n = phys_active_collision_list().first(); n != nullptr; n = n->next()) {
        ++count;
    }
    return count;
}

class WorldTree : public PhysicsScene {
protected:
    RigidBody* ball(Vector3 at, float radius = 0.5f) {
        BodyDefinition* d = phys_world->createDefinition(1.0f, SHAPE_SPHERE, radius, 0, 0, nullptr);
        return phys_world->createBody(d, at, nullptr);
    }
    // A grouping zone (no drawable polygons) of half size 10 about centre.
    GameInstanceResource* zone(Resource* parent, Vector3 centre) {
        // The flags are 0, so the node is not an object and can take in others.
        return gameNode(parent, 0, scene_box(centre, {10, 10, 10}));
    }
};

TEST_F(WorldTree, ABodysInstanceBoxCoversItsSweepAndItsObjectIsListedOnce) {
    RigidBody* body = ball({0, 0, 0});
    body->bodyDefinition()->collisionShape()->boundingRadius = 0.5f;
    GameInstanceResource* owner = object(root, body);
    // The two states are one unit apart. With radius 0.5 the sweep runs from -0.5 to 1.5 in x,
    // which gives centre 0.5 and half extent 1, while y and z keep the plain radius.
    body->state().position = {0, 0, 0};
    body->otherState().position = {1, 0, 0};
    phys_update_body_bounds(body);
    const Bound& box = static_cast<InstanceResource*>(owner->firstChild())->bound;
    EXPECT_EQ(box.mode, BOUND_AABB);
    EXPECT_FLOAT_EQ(box.center.x, 0.5f);
    EXPECT_FLOAT_EQ(box.extent.x, 1.0f);
    EXPECT_FLOAT_EQ(box.extent.y, 0.5f);
    EXPECT_FLOAT_EQ(box.extent.z, 0.5f);

    // Two bodies of one object, each integrated: the object is listed once.
    RigidBody* second = ball({3, 0, 0});
    second->owner.bind(owner);
    body->otherState().stateFlags &= ~BS_VALID;
    second->otherState().stateFlags &= ~BS_VALID;
    phys_world->integrateBody(body, 0.02f);
    phys_world->integrateBody(second, 0.02f);
    EXPECT_EQ(listed(), 1);
    // The flag goes with a place on the list: it is set here and is clear again in the tests where
    // the object has been taken off.
    EXPECT_NE(owner->flags & RIF_UPDATECOLLISION, 0u);
}

TEST_F(WorldTree, AnObjectLeavingItsZoneJoinsTheZoneThatHoldsIt) {
    GameInstanceResource* home = zone(root, {0, 0, 0});
    GameInstanceResource* away = zone(root, {30, 0, 0});
    RigidBody* body = ball({0, 0, 0});
    GameInstanceResource* car = object(home, body);
    uint32_t id = car->id;

    // Both states move, so the sweep box stays close around x = 30, inside the zone spanning 20 to
    // 40. A sweep from 0 to 30 would fit in neither zone.
    body->state().position = {30, 0, 0};
    body->otherState().position = {30, 0, 0};
    ASSERT_EQ(phys_world->propagatePose(body), 1);
    EXPECT_EQ(car->parentRecord(), away);
    EXPECT_EQ(car->id, id); // already a run-time id
    EXPECT_FLOAT_EQ(car->bound.center.x, 30.0f);
    // The object already sits under the zone that holds it, so a second attempt reports no move.
    EXPECT_EQ(phys_relocate_in_tree(car), 0);

    // Out of every zone it stays under the world root, never above it.
    body->state().position = {200, 0, 0};
    body->otherState().position = {200, 0, 0};
    EXPECT_EQ(phys_world->propagatePose(body), 1);
    EXPECT_EQ(car->parentRecord(), root);
    (void)home;
}

TEST_F(WorldTree, OnlyGroupingZonesBeforeTheFirstObjectAdopt) {
    struct Row {
        const char* what;
        bool polygons;     // the zone holding the target draws polygons
        bool objectBefore; // an object precedes the zone under the root
        bool adopted;
    };
    static const Row rows[] = {
        {"grouping zone", false, false, true},
        {"zone with polygons", true, false, false},
        {"zone after an object", false, true, false},
    };
    float y = 0.0f;
    for (const Row& row : rows) {
        // Each row in a world root of its own.
        GameInstanceResource* world = gameNode(root, RIF_WORLDTREEROOT, scene_everything());
        // The rows lie at heights 100, 200 and 300, far enough apart that zones of half size 10
        // from different rows cannot overlap.
        y += 100.0f;
        GameInstanceResource* from = zone(world, {0, y, 0});
        // Made between the two zones so that it comes before the target among the children of the
        // world root.
        if (row.objectBefore) {
            gameNode(world, RIF_OBJECT, scene_box({100, y, 0}, {1, 1, 1}));
        }
        GameInstanceResource* target = zone(world, {30, y, 0});
        if (row.polygons) {
            target->data.polygonCount = 1;
        }
        // The mover hangs under the zone around x = 0 but its box lies at x = 30, inside the
        // target. It has to leave in each row, so the call returns 1 even when the target is
        // refused and the world root takes it.
        GameInstanceResource* mover = gameNode(from, RIF_OBJECT, scene_box({30, y, 0}, {1, 1, 1}));
        EXPECT_EQ(phys_relocate_in_tree(mover), 1) << row.what;
        EXPECT_EQ(mover->parentRecord() == target, row.adopted) << row.what;
        EXPECT_EQ(mover->parentRecord() == world, !row.adopted) << row.what;
        // No polygon stands behind the count of 1, so it goes back to 0 before the scene is taken
        // down.
        target->data.polygonCount = 0;
    }
}

TEST_F(WorldTree, NoClimbAboveAnObjectAndNoMoveForEverything) {
    GameInstanceResource* car = gameNode(root, RIF_OBJECT, scene_box({0, 0, 0}, {2, 2, 2}));
    // The part lies far outside its parent's box, which would make it move if the parent were a
    // zone. Under an object it stays, so the pieces of an object are not scattered over the tree.
    GameInstanceResource* part = gameNode(car, 0, scene_box({50, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(phys_relocate_in_tree(part), 0);
    EXPECT_EQ(part->parentRecord(), car);

    GameInstanceResource* home = zone(root, {0, 0, 0});
    // An unbounded node cannot fit in its zone of half size 10 either, yet that does not send it
    // up to the root.
    GameInstanceResource* sky = gameNode(home, 0, scene_everything());
    EXPECT_EQ(phys_relocate_in_tree(sky), 0);
    EXPECT_EQ(sky->parentRecord(), home);
}

TEST_F(WorldTree, AMovedPackageRecordTakesARunTimeIdItsHandlesFollow) {
    GameInstanceResource* home = zone(root, {0, 0, 0});
    ResourceDescriptor d;
    d.type = UC_IGAME;
    d.id = 0x00030007;
    d.flags = RIF_INSTANCE | RIF_OBJECT;
    // The box at x = 60 is outside the home zone, which forces the move. The handle is bound
    // before it, so the checks below show that a handle taken under the old id still finds the
    // record.
    Bound far = scene_box({60, 0, 0}, {1, 1, 1});
    Resource* record = res_engine.createChild(d.id, 0, d, &far, 0, home);
    ResourceRef handle;
    handle.bind(record);
    ASSERT_EQ(phys_relocate_in_tree(record), 1);
    EXPECT_TRUE(res_is_runtime_id(record->id));
    EXPECT_EQ(handle.id(), record->id);
    EXPECT_EQ(handle.getResource(), record);
}

TEST_F(WorldTree, TheUpkeepRefitsListedObjectsAndDropsWhatNoLongerCollides) {
    RigidBody* body = ball({0, 0, 0});
    GameInstanceResource* car = object(root, body);
    GameInstanceResource* quiet = gameNode(root, RIF_OBJECT | RIF_NOCOLLISION, scene_everything());
    ResourceRef handle;
    handle.bind(car);
    phys_set_active_collision(handle);
    // The same handle is bound to another object after the first was listed; the count of 3 below
    // includes both.
    handle.bind(quiet);
    phys_set_active_collision(handle);
    ResourceRef gone;
    gone.bind(gameNode(root, RIF_OBJECT, scene_everything()));
    phys_set_active_collision(gone);
    ASSERT_EQ(listed(), 3);
    delete gone.target();

    body->state().position = {4, 0, 0};
    body->otherState().position = {4, 0, 0};
    // The order matters: this call brings the instance's box to the new position, and the upkeep
    // then fits the object's bound around it. As both states are equal there is no sweep, and the
    // extent is just the bounding radius.
    phys_update_body_bounds(body);
    phys_update_world_tree();
    EXPECT_EQ(car->bound.mode, BOUND_AABB);
    EXPECT_FLOAT_EQ(car->bound.center.x, 4.0f);
    EXPECT_FLOAT_EQ(car->bound.extent.x, body->bodyDefinition()->collisionShape()->boundingRadius);
    // The deleted object's node and the non-colliding one are gone.
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(quiet->flags & RIF_UPDATECOLLISION, 0u);
}

TEST_F(WorldTree, AStepRefitsTheObjectsOfIntegratedBodies) {
    RigidBody* body = ball({0, 5, 0});
    GameInstanceResource* car = object(root, body);
    phys_world->gravity = {0, -10, 0};
    phys_world->gravityOn = 1;
    // The ball starts at rest at y = 5, so a single step under gravity lowers it only slightly;
    // the last check therefore asks for a centre below 5 and not for an exact height.
    ASSERT_EQ(phys_world->step(0.02f), 1);
    // Listed by the integration, refitted by the upkeep and taken off the
    // list by the collision pass.
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(car->flags & RIF_UPDATECOLLISION, 0u);
    EXPECT_EQ(car->bound.mode, BOUND_AABB);
    EXPECT_LT(car->bound.center.y, 5.0f);
}

TEST_F(WorldTree, OnlyObjectsWithAnAwakeCollidingBodyNeedTesting) {
    struct Row {
        const char* what;
        uint32_t objectFlags;
        unsigned bodyFlags;
        float halfExtent;
        bool needed;
    };
    // Each of the last four rows changes one thing from the first, so a failure points at a single
    // condition. The huge bound has an awake, colliding body and is still left out because of its
    // size alone.
    static const Row rows[] = {
        {"awake body", 0, 0, 1.0f, true},
        {"no collision", RIF_NOCOLLISION, 0, 1.0f, false},
        {"effect body", 0, RB_EFFECT, 1.0f, false},
        {"sleeping body", 0, RB_ASLEEP, 1.0f, false},
        {"huge bound", 0, 0, 60.0f, false},
    };
    for (const Row& row : rows) {
        RigidBody* body = ball({0, 0, 0});
        GameInstanceResource* car = object(root, body);
        car->flags |= row.objectFlags;
        body->flags |= row.bodyFlags;
        // Written over whatever bound the object was given, so that the row alone decides the
        // size.
        car->bound = scene_box({0, 0, 0}, {row.halfExtent, row.halfExtent, row.halfExtent});
        EXPECT_EQ(phys_subtree_needs_collision(car), row.needed) << row.what;
        body->flags &= ~row.bodyFlags;
    }
    EXPECT_FALSE(phys_subtree_needs_collision(zone(root, {0, 0, 0}))); // no children
}

} // namespace
