/*
 * Links rigid bodies into parent and child trees and stores a child's pose relative to its parent.
 * Children form a singly linked list from firstChild through nextSibling. Attaching links the body
 * first, because phys_make_attachment finds the parent through it; under a container parent only
 * the link is made. detachBody undoes the link and any attachment.
 */
#include "physics/Attachment.h"

#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"

void phys_unlink_child(RigidBody* body) {
    RigidBody* parent = body != nullptr ? body->parent : nullptr;
    if (parent == nullptr) {
        return;
    }
    // Walking the address of each pointer lets the first child and a later one be unlinked by the
    // same assignment.
    RigidBody** link = &parent->firstChild;
    while (*link != nullptr && *link != body) {
        link = &(*link)->nextSibling;
    }
    if (*link == body) {
        *link = body->nextSibling;
    }
    body->nextSibling = nullptr;
    body->parent = nullptr;
}

void phys_attach_body(RigidBody* body, RigidBody* parent) {
    if (body == nullptr || parent == nullptr) {
        return;
    }
    // A body has one nextSibling, so it must leave its old parent's list before joining another.
    if (body->parent != nullptr) {
        phys_world->detachBody(body);
    }
    body->nextSibling = parent->firstChild;
    parent->firstChild = body;
    body->parent = parent;
    BodyDefinition* definition = parent->bodyDefinition();
    if (definition == nullptr || (definition->flags & BD_CONTAINER) == 0) {
        phys_make_attachment(body);
    }
}

int phys_make_attachment(RigidBody* body) {
    RigidBody* parent = body != nullptr ? body->parent : nullptr;
    if (parent == nullptr) {
        return 0;
    }
    parent->flags |= RB_HASATTACHED;
    // An existing attachment is kept and only its pose is recomputed.
    if (body->attachment == nullptr) {
        body->attachment = new Attachment{};
        if (body->attachment == nullptr) {
            return 0;
        }
        body->attachment->body = body;
        body->flags |= RB_ATTACHED;
    }
    const BodyState& p = parent->state();
    const BodyState& s = body->state();
    Attachment& a = *body->attachment;
    Vector3 d = {s.position.x - p.position.x, s.position.y - p.position.y,
                 s.position.z - p.position.z};
    // The offset is turned into the parent's frame: with the parent rotated 90 degrees about z, a
    // world offset of (0, 2, 0) becomes (2, 0, 0). The conjugate below inverts the orientation
    // only if that quaternion has unit length.
    a.position.setInverseRotated(p.rotation, d);
    Quaternion conjugate = {-p.orientation.x, -p.orientation.y, -p.orientation.z, p.orientation.w};
    a.orientation.setProduct(conjugate, s.orientation);
    a.rotation.setFromQuaternion(a.orientation);
    return 1;
}

void PhysicsWorld::detachBody(RigidBody* body) {
    if (body == nullptr) {
        return;
    }
    // Saved first, since unlinking clears body->parent and the mass update still needs it.
    RigidBody* parent = body->parent;
    phys_unlink_child(body);
    if (body->attachment != nullptr) {
        delete body->attachment;
        body->attachment = nullptr;
        body->flags &= ~RB_ATTACHED;
        updateCompoundMass(parent);
        body->updateWorldInverseInertia();
        BodyState& s = body->state();
        // The angular velocity keeps its value but goes through the setter again, after the
        // inverse inertia has been updated.
        s.setAngularVelocity(s.angularVelocity);
    }
}
