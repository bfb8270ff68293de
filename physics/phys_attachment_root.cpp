/*
 * Climbs from a body to the top of its attachment chain, rotating and then shifting the point at
 * each link, because an attachment's pose is given in its parent's axes.
 */
#include "physics/phys_attachment_root.h"

#include "physics/Attachment.h"
#include "physics/RigidBody.h"

RigidBody* phys_attachment_root(RigidBody* body, const Vector3& point, Vector3& rootPoint) {
    rootPoint = point;
    RigidBody* root = body;
    while (root != nullptr && (root->flags & RB_ATTACHED) != 0 && root->parent != nullptr &&
           root->attachment != nullptr) {
        Vector3 carried;
        carried.setRotated(root->attachment->rotation, rootPoint);
        carried.add(root->attachment->position);
        rootPoint = carried;
        root = root->parent;
    }
    return root;
}
