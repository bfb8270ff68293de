// Poses of attached bodies derived from their parents.
#include "physics/Attachment.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_world_tree.h"

namespace {

// The current pose of an attached body from its parent's current state.
// Result: whether the body rides on a parent.
bool pose_from_parent(RigidBody& body) {
    if ((body.flags & RB_ATTACHED) == 0 || body.attachment == nullptr || body.parent == nullptr) {
        return false;
    }
    const BodyState& p = body.parent->state();
    const Attachment& a = *body.attachment;
    BodyState& s = body.state();
    s.position.setRotated(p.rotation, a.position);
    s.position.add(p.position);
    s.orientation.setProduct(p.orientation, a.orientation);
    s.rotation.setFromQuaternion(s.orientation);
    return true;
}

} // namespace

void RigidBody::updatePoseFromParent() {
    pose_from_parent(*this);
    for (RigidBody* child = firstChild; child != nullptr; child = child->nextSibling) {
        child->updatePoseFromParent();
    }
}

int PhysicsWorld::propagatePose(RigidBody* body) {
    if (body == nullptr) {
        return 0;
    }
    if (pose_from_parent(*body)) {
        BodyState& s = body->state();
        s.time = body->parent->state().time;
        BodyState& other = body->otherState();
        other.position = s.position;
        other.orientation = s.orientation;
        other.rotation = s.rotation;
    }
    for (RigidBody* child = body->firstChild; child != nullptr; child = child->nextSibling) {
        propagatePose(child);
    }
    // A body without an owner is in no tree node.
    if (body->owner.id() == 0) {
        return 0;
    }
    if (body->boundsNode.id() != 0) {
        phys_update_body_bounds(body);
    }
    Resource* owner = body->owner.getResource();
    if (owner == nullptr) {
        return 0;
    }
    phys_refit_tree_bounds(owner);
    return phys_relocate_in_tree(owner);
}
