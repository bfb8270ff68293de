// The world's own pass phases over its contact, collision and overlap lists.
#include "physics/ContactJoint.h"
#include "physics/Joint.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_pass_loop.h"
#include "physics/phys_world_tree.h"

namespace {

void update_contacts(PhysicsWorld& world) {
    world.updateContacts();
}

int resolve_contacts(PhysicsWorld& world) {
    return world.resolveContacts();
}

void update_tree(PhysicsWorld&) {
    phys_update_world_tree();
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

int PhysicsWorld::resolveContacts() {
    int sum = 0;
    // Every resting contact starts the step from the forces it carried
    // through the last one before any of them is weighed anew.
    for (T_ListNode* node = contacts.first(); node != nullptr; node = node->next()) {
        static_cast<ContactJoint*>(node)->carryForces();
    }
    for (T_ListNode* node = contacts.first(); node != nullptr; node = node->next()) {
        sum += static_cast<Joint*>(node)->resolveImpulse();
    }
    return sum;
}
