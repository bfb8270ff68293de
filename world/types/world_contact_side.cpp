/*
 * Sorts a contact's two bodies into the object's own and the other one, so that event code need
 * not know their recorded order. A successful find must come first, since point and direction read
 * through contact, which is null until then.
 */
#include "world/types/world_contact_side.h"

#include "physics/ContactJoint.h"
#include "physics/RigidBody.h"
#include "platform/sys_token.h"
#include "resources/ResourceRef.h"

namespace {

bool placed_by(RigidBody* body, uint32_t physics) {
    if (body == nullptr) {
        return false;
    }
    if (body->boundsNode.id() == physics) {
        return true;
    }
    RigidBody* root = body->attachmentRoot();
    return root != nullptr && root->boundsNode.id() == physics;
}

} // namespace

bool ContactSide::find(int32_t token, ResourceRef& physics) {
    auto* record = static_cast<ContactJoint*>(sys_token_get(token, TOKEN_CONTACT));
    if (record == nullptr) {
        record = static_cast<ContactJoint*>(sys_token_get(token, TOKEN_TOUCH));
    }
    uint32_t id = physics.id();
    // An empty handle must stop here, because its id 0 would match a body whose bounds node is
    // empty too.
    if (record == nullptr || id == 0) {
        return false;
    }
    RigidBody* first = record->firstBody();
    RigidBody* second = record->secondBody();
    // The first body is tested first, so if both match, the result is side 0.
    if (placed_by(first, id)) {
        side = 0;
        body = first;
        other = second;
    } else if (placed_by(second, id)) {
        side = 1;
        body = second;
        other = first;
    } else {
        return false;
    }
    contact = record;
    return true;
}

void ContactSide::point(Vector3& out) const {
    out = side == 0 ? contact->pointA : contact->pointB;
}

void ContactSide::direction(Vector3& out) const {
    out.setScaled(contact->normal, side == 0 ? -1.0f : 1.0f);
}
