#pragma once

#include <cstdint>

class ContactJoint;
class ResourceRef;
class RigidBody;
struct Vector3;

// A contact as an object type's event sees it: the record a token names, and
// the side of it that belongs to the object.
struct ContactSide {
    ContactJoint* contact = nullptr;
    // 0 for the contact's first body, 1 for its second.
    int side = 0;
    RigidBody* body = nullptr;
    RigidBody* other = nullptr;

    // The contact or touch record token names (TOKEN_CONTACT, else
    // TOKEN_TOUCH) and its side whose body, or that body's attachment root,
    // is placed by the physics instance physics designates. False, with
    // nothing set, for a stale or forged token or a contact with no body on
    // that side.
    bool find(int32_t token, ResourceRef& physics);
    // The contact point on the object's side, in its body's axes.
    void point(Vector3& out) const;
    // The contact normal signed for the object's side: -normal for side 0,
    // +normal for side 1 (the normal points from the second body to the
    // first).
    void direction(Vector3& out) const;
};
