/*
 * Finds the body that stands for an attached one in contacts, by climbing parent links, and
 * updates contact and retest flags on it. The climb stops at a body that is separate, unattached
 * or without a parent, so a non-null body always has a root, possibly itself.
 */
#include "physics/phys_contact_roots.h"

#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"

#include <initializer_list>

namespace {

bool steps_up(const RigidBody* body) {
    return (body->flags & RB_SEPARATE) == 0 && (body->flags & RB_ATTACHED) != 0 &&
           body->parent != nullptr;
}

} // namespace

RigidBody* phys_contact_root(RigidBody* body) {
    if (body == nullptr) {
        return nullptr;
    }
    while (steps_up(body)) {
        body = body->parent;
    }
    return body;
}

RigidBody* phys_contact_root(RigidBody* body, const Vector3& point, Vector3& rootPoint) {
    rootPoint = point;
    if (body == nullptr) {
        return nullptr;
    }
    while (steps_up(body)) {
        if (body->attachment != nullptr) {
            Vector3 p;
            // Rotation comes before translation: with an unrotated attachment at (0, 2, 0), the
            // point (1, 0, 0) becomes (1, 2, 0) in the parent's axes.
            p.setRotated(body->attachment->rotation, rootPoint);
            p.add(body->attachment->position);
            rootPoint = p;
        }
        body = body->parent;
    }
    return body;
}

bool phys_contact_usable(const RigidBody* root) {
    return root != nullptr && !BodyDefinition::isMassless(root->bodyDefinition());
}

void phys_clear_incontact(RigidBody* body) {
    if (body == nullptr) {
        return;
    }
    body->flags &= ~RB_INCONTACT;
    body->contact = nullptr;
    RigidBody* root = phys_contact_root(body);
    root->flags &= ~RB_INCONTACT;
    root->contact = nullptr;
}

void phys_retest_pair(RigidBody* bodyA, RigidBody* bodyB) {
    phys_world->retestPending = 1;
    for (RigidBody* body : {bodyA, bodyB}) {
        RigidBody* root = phys_contact_root(body);
        // The usable test comes first because a null body gives a null root.
        if (phys_contact_usable(root) && (root->flags & RB_SEPARATE) == 0) {
            root->otherState().stateFlags &= ~BS_VALID;
        }
    }
}
