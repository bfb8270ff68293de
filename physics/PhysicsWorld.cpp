/*
 * Holds the single world object and takes it through its start and its end. init resets the
 * counters and averages, sets the default gravity, air and water, and then builds the two root
 * containers. clear destroys the bodies first and the definitions last, because bodies are made
 * from definitions. init overwrites the root pointers without destroying what they name, so a used
 * world needs clear before the next init.
 */
#include "physics/PhysicsWorld.h"

#include "physics/BodyDefinition.h"
#include "physics/Joint.h"
#include "physics/OverlapRecord.h"
#include "physics/RigidBody.h"
#include "physics/TriangleCacheEntry.h"
#include "physics/phys_contact_pairs.h"

namespace {

PhysicsWorld the_world;

// A root container: a massless body at the origin whose definition is marked
// BD_CONTAINER, so that the bodies below it get no Attachment.
RigidBody* make_container(PhysicsWorld& world) {
    // Mass 0 keeps the container out of the tree, so init can make activeRoot while there is no
    // active root to link it under.
    BodyDefinition* definition = world.createDefinition(0.0f, 0, 0.0f, 0.0f, 0.0f, nullptr);
    if (definition == nullptr) {
        return nullptr;
    }
    definition->flags |= BD_CONTAINER;
    Vector3 origin = {0.0f, 0.0f, 0.0f};
    return world.createBody(definition, origin, nullptr);
}

} // namespace

PhysicsWorld* const phys_world = &the_world;

int PhysicsWorld::stepCounter = 0;
float PhysicsWorld::passAverage = 0.0f;

void PhysicsWorld::init() {
    time = 0.0f;
    passCount = 0;
    impulseCount = 0;
    contactsCreated = 0;
    contactsRemoved = 0;
    loadAverage = 0.0f;
    stepTimeAverage = 0.0f;
    broadPhaseAverage = 0.0f;
    treeAverage = 0.0f;
    driveAverage = 0.0f;
    forcesAverage = 0.0f;
    jointsAverage = 0.0f;
    for (int& counter : statistics) {
        counter = 0;
    }
    stepCounter = 0;
    passAverage = 0.0f;
    // 0.02 seconds makes 50 sub-steps per second of physics time.
    stepLength = 0.02f;
    dt = 0.02f;

    gravityOn = 1;
    gravity.set(0.0f, -9.81f, 0.0f);
    airDensity = 1.2928f;

    waterOn = 0;
    // Because the normal is stored negated, (0, -1, 0) means a level surface facing up; waterPoint
    // puts it at height -7.
    waterNormal.set(0.0f, -1.0f, 0.0f);
    waterPoint.set(0.0f, -7.0f, 0.0f);
    waterFlow.setZero();
    waterCoefficient1 = 300.0f;
    waterCoefficient2 = 550.0f;

    activeRoot = make_container(*this);
    sleepingRoot = make_container(*this);
}

void PhysicsWorld::clear() {
    destroyBody(activeRoot);
    activeRoot = nullptr;
    destroyBody(sleepingRoot);
    sleepingRoot = nullptr;

    while (T_ListNode* node = joints.first()) {
        node->unlink();
        --jointCount;
        delete node;
    }
    // Overlaps end silently: their bodies are gone.
    while (T_ListNode* node = overlaps.first()) {
        node->unlink();
        --overlapCount;
        delete node;
    }
    phys_contact_pairs_clear();
    while (T_ListNode* node = contacts.first()) {
        static_cast<Joint*>(node)->release();
        node->unlink();
        --contactCount;
        ++contactsRemoved;
        delete node;
    }
    // There is no unlink here: releaseTriangleCache takes the entry out of the list itself, and
    // that is what ends the loop.
    while (T_ListNode* node = triangleCache.first()) {
        releaseTriangleCache(static_cast<TriangleCacheEntry*>(node));
    }
    // Definitions marked for automatic deletion may already have gone with their last body. The
    // null test ends the loop should the list run out before the count does.
    while (definitionCount > 0) {
        T_ListNode* node = definitions.first();
        if (node == nullptr) {
            break;
        }
        destroyDefinition(static_cast<BodyDefinition*>(node));
    }
}
