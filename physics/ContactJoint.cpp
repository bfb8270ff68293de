/*
 * Fills, checks and empties a contact record. The bodies and the triangle entry are held by
 * tracked links, so isValid can detect a lost target by its null link. Surface values are copied
 * from the shapes in setup and do not follow later changes to them.
 */
#include "physics/ContactJoint.h"

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/RigidBody.h"
#include "platform/sys_token.h"

#include <algorithm>

namespace {

const CollisionShape* shape_of(const RigidBody* body) {
    BodyDefinition* definition = body != nullptr ? body->bodyDefinition() : nullptr;
    return definition != nullptr ? definition->collisionShape() : nullptr;
}

} // namespace

ContactJoint::~ContactJoint() {
    triangleEntry.release();
    sys_token_drop(this);
}

void ContactJoint::setup(RigidBody* a, RigidBody* b, TrackedTarget* entry, PolyFeature* fa,
                         PolyFeature* fb, const Vector3& pa, const Vector3& pb, const Vector3& n,
                         float d) {
    type = JOINT_NEW_CONTACT;
    contactFlags = 0;
    bodyA.moveTo(a);
    bodyB.moveTo(b);
    if (entry != nullptr) {
        // The link counts as a use of the triangle cache entry: recycling or
        // releasing the entry clears it, and isValid then lets go.
        triangleEntry.moveTo(entry);
        // Tells isValid that an entry is required; without the flag a null triangleEntry is
        // normal.
        contactFlags |= CONTACT_TRIANGLE;
    }
    featureA = fa;
    featureB = fb;
    pointA = pa;
    pointB = pb;
    normal = n;
    distance = d;
    const CollisionShape* sa = shape_of(a);
    const CollisionShape* sb = shape_of(b);
    if (sa != nullptr && sb != nullptr) {
        // Friction 0.8 against 0.3 gives 0.3; restitution 0.5 against 0.5 gives 0.25.
        friction = std::min(sa->friction, sb->friction);
        restitution = sa->restitution * sb->restitution;
    } else {
        friction = 0.5f;
        restitution = 0.5f;
    }
}

// The flag and the copied geometry stay, but the cleared body links make isValid answer 0
// afterwards.
int ContactJoint::release() {
    bodyA.release();
    bodyB.release();
    triangleEntry.release();
    return 1;
}

int ContactJoint::isValid() {
    if (bodyA.target() == nullptr || bodyB.target() == nullptr) {
        return 0;
    }
    if ((contactFlags & CONTACT_TRIANGLE) != 0 && triangleEntry.target() == nullptr) {
        return 0;
    }
    return 1;
}
