/*
 * Turns one drag or lift term into a force on the body at the top of an attachment chain. The
 * chain is climbed first to find the root and the offset, then the kind selects a formula based on
 * the root's motion.
 */
#include "physics/ForceElement.h"

#include "physics/Attachment.h"
#include "physics/RigidBody.h"

namespace {

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

void ForceElement::apply(RigidBody* body) const {
    if (body == nullptr) {
        return;
    }
    // The body's origin in the root's axes.
    Vector3 origin = {0.0f, 0.0f, 0.0f};
    RigidBody* root = body;
    // Each pass re-expresses origin in the next parent's axes. Unrotated offsets (1, 0, 0) and
    // then (0, 2, 0) end as (1, 2, 0); an unattached body skips the loop and keeps zero.
    while ((root->flags & RB_ATTACHED) != 0 && root->parent != nullptr &&
           root->attachment != nullptr) {
        const Attachment& a = *root->attachment;
        Vector3 carried;
        carried.setRotated(a.rotation, origin);
        carried.add(a.position);
        origin = carried;
        root = root->parent;
    }
    Vector3 q = point;
    q.add(origin);
    switch (kind & 0xFFFF) {
    case FORCE_AIR_DRAG: {
        // This kind ignores the element's own point and coefficient.
        const Vector3 at = {0.0f, 0.0f, 0.1f};
        Vector3 force;
        force.setScaled(root->state().velocity, -0.05f);
        root->addForceAtLocalPoint(force, &at);
        break;
    }
    case FORCE_DRAG: {
        Vector3 v;
        root->pointVelocity(&q, v);
        // No sign is flipped, so a coefficient below zero opposes the motion.
        v.scale(coefficient);
        root->addForceAtLocalPoint(v, &q);
        break;
    }
    case FORCE_CROSS_DRAG:
    case FORCE_AXIS_DRAG:
    case FORCE_WING: {
        Vector3 v;
        root->pointVelocity(&q, v);
        Vector3 vb;
        vb.setInverseRotated(root->rotation(), v);
        Vector3 along;
        // Splitting relies on a unit axis: axis (0, 0, 1) and vb (3, 0, 4) give along (0, 0, 4)
        // and across (3, 0, 0).
        along.setScaled(axis, dot(axis, vb));
        Vector3 across = vb;
        across.addScaled(along, -1.0f);
        Vector3 force;
        if ((kind & 0xFFFF) == FORCE_CROSS_DRAG) {
            force.setScaled(across, coefficient);
            root->addLocalForceAtLocalPoint(force, &q);
            break;
        }
        force.setScaled(along, coefficient);
        root->addLocalForceAtLocalPoint(force, &q);
        if ((kind & 0xFFFF) == FORCE_WING) {
            Vector3 lift;
            // The squared length makes lift independent of the cross flow's direction; the example
            // above gives coefficient2 x 9.
            lift.setScaled(axis, coefficient2 * dot(across, across));
            root->addLocalForceAtLocalPoint(lift, &q);
        }
        break;
    }
    default:
        break;
    }
}
