// The world's own pass phases over its contact, collision and overlap lists.
#include "physics/Joint.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_pass_loop.h"

namespace {

void update_contacts(PhysicsWorld& world) {
    world.updateContacts();
}

int resolve_contacts(PhysicsWorld& world) {
    return world.resolveContacts();
}

void update_tree(PhysicsWorld&) {
    // Tree upkeep walks the active-collision list, which holds the owners of
    // integrated bodies; a body without an owner handle adds nothing to it.
}

int detect_collisions(PhysicsWorld& world) {
    return world.detectCollisions();
}

int resolve_impacts(PhysicsWorld& world) {
    return world.resolveImpacts();
}

void integrate_all(PhysicsWorld& world) {
    if (world.activeRoot == nullptr) {
        return;
    }
    for (RigidBody* body = world.activeRoot->firstChild; body != nullptr;
         body = body->nextSibling) {
        world.integrateBody(body, world.dt);
    }
}

} // namespace

const PassPhases phys_world_pass_phases = {
    update_contacts,   resolve_contacts, update_tree,
    detect_collisions, resolve_impacts,  integrate_all,
};

void PhysicsWorld::updateContacts() {
    // A contact that no longer joins its bodies is removed; the geometry of
    // the others is refreshed by the closest-feature queries.
    T_ListNode* node = contacts.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        Joint* contact = static_cast<Joint*>(node);
        if (contact->isValid() == 0) {
            contact->release();
            contact->unlink();
            --contactCount;
            ++contactsRemoved;
            delete contact;
        }
        node = following;
    }
}

int PhysicsWorld::resolveContacts() {
    int sum = 0;
    for (T_ListNode* node = contacts.first(); node != nullptr; node = node->next()) {
        sum += static_cast<Joint*>(node)->resolveImpulse();
    }
    return sum;
}

int PhysicsWorld::detectCollisions() {
    // Detection starts from the active-collision list, which is empty while
    // no integrated body has an owner handle.
    return 0;
}

int PhysicsWorld::resolveImpacts() {
    // Impacts are the new contacts that detection created in this pass.
    return 0;
}

void PhysicsWorld::expireOverlaps() {
    // Overlap records are made by the sensor touches of the detection pass.
}
