// Creation and destruction of rigid bodies.
#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/PairCache.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/sys_token.h"

// Expects a freshly made body and a definition that is not null. State 0 is filled completely
// before it is copied to state 1, so both start out identical and valid.
void PhysicsWorld::initBody(RigidBody* body, BodyDefinition* definition, const Vector3& position,
                            const Matrix3* rotation) {
    body->definition.moveTo(definition);
    // The threshold is a tenth of the mass: an inverse mass of 0.02 gives 5. An inverse mass of
    // zero takes 1000, which avoids the division.
    body->eventThreshold =
        definition->inverseMass > 0.0f ? 0.1f / definition->inverseMass : 1000.0f;
    BodyState& s = body->states[0];
    s.clear();
    s.position = position;
    if (rotation != nullptr) {
        // The matrix is rebuilt from the quaternion so that the two forms agree. Without a
        // rotation, what clear() left stays in place.
        s.orientation.setFromMatrix(*rotation);
        s.rotation.setFromQuaternion(s.orientation);
    }
    ++definition->bodyCount;
    // Has to follow the rotation, because inertia in world axes depends on it.
    s.updateWorldInverseInertia(*definition);
    if ((definition->flags & BD_MASSLESS) == 0) {
        body->flags |= RB_DYNAMIC;
    }
    if ((definition->flags & BD_EFFECT) != 0) {
        body->flags |= RB_EFFECT;
    }
    if ((definition->flags & BD_SIMPLE) != 0) {
        body->flags |= RB_SIMPLE;
    }
    if ((definition->flags & BD_NOGRAVITY) != 0) {
        body->flags |= RB_NOGRAVITY;
    }
    s.time = time;
    s.stateFlags |= BS_VALID;
    body->states[1] = s;
    body->current = 0;
}

RigidBody* PhysicsWorld::createBody(BodyDefinition* definition, const Vector3& position,
                                    const Matrix3* rotation) {
    if (definition == nullptr) {
        return nullptr;
    }
    RigidBody* body = new RigidBody;
    if (body == nullptr) {
        return nullptr;
    }
    initBody(body, definition, position, rotation);
    ++bodyCount;
    if (!BodyDefinition::isMassless(definition) && activeRoot != nullptr) {
        phys_attach_body(body, activeRoot);
    }
    return body;
}

// On null the definition is not taken over; the caller still has to destroy it, as
// WheelJoint::setup does.
RigidBody* PhysicsWorld::createAttachedBody(RigidBody* parent, BodyDefinition* definition,
                                            const Vector3& position, const Matrix3* rotation) {
    if (parent == nullptr || definition == nullptr) {
        return nullptr;
    }
    RigidBody* body = new RigidBody;
    if (body == nullptr) {
        return nullptr;
    }
    initBody(body, definition, position, rotation);
    ++bodyCount;
    phys_attach_body(body, parent);
    return body;
}

// Destroys the whole subtree below body, children first. The body leaves its parent's list before
// anything else, so the parent does not keep a pointer to freed memory.
int PhysicsWorld::destroyBody(RigidBody* body) {
    if (body == nullptr) {
        return 0;
    }
    phys_unlink_child(body);
    RigidBody* child = body->firstChild;
    body->firstChild = nullptr;
    while (child != nullptr) {
        // The sibling has to be read before the recursive call deletes the child. Clearing the
        // child's parent and sibling keeps its own unlinking from touching the list being walked.
        RigidBody* following = child->nextSibling;
        child->nextSibling = nullptr;
        child->parent = nullptr;
        destroyBody(child);
        child = following;
    }
    body->owner.release();
    body->boundsNode.release();
    if (body->pairCount != 0) {
        PairCache::removeBody(body);
    }
    TrackedPtr::clearAll(*body);
    BodyDefinition* definition = body->bodyDefinition();
    if (definition != nullptr) {
        // Definitions can be shared: with two bodies on one, the first destruction leaves a count
        // of 1 and the second brings it to 0, which destroys a definition flagged BD_AUTODELETE.
        --definition->bodyCount;
        if (definition->bodyCount <= 0 && (definition->flags & BD_AUTODELETE) != 0) {
            destroyDefinition(definition);
        }
    }
    delete body->attachment;
    body->attachment = nullptr;
    body->definition.release();
    // A token that named the body in an event text must not answer for
    // whatever is made at its address next.
    sys_token_drop(body);
    delete body;
    --bodyCount;
    return 1;
}
