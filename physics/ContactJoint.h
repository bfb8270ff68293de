#pragma once

#include "physics/TwoBodyJoint.h"
#include "platform/Quaternion.h"
#include "platform/Vector3.h"

class RigidBody;
struct PolyFeature;

// Bits of ContactJoint::contactFlags.
enum ContactFlag : unsigned {
    CONTACT_TRIANGLE = 0x1, // the contact holds its triangle entry (use count raised)
};

// Where two bodies' surfaces meet: made by the collision code through
// PhysicsWorld::addContact (type 6, new), resolved once as an impact and then
// kept as a resting contact (type 7) until the bodies part. The world's
// contact list owns it. The same record, set up and released within one call,
// carries touch events. Its token (TOKEN_CONTACT) names it in collision
// events while it lives; the destructor drops it. Game thread only.
class ContactJoint : public TwoBodyJoint {
public:
    ContactJoint() = default;
    // Releases the triangle entry link and drops the token.
    ~ContactJoint() override;

    // The cached static triangle when body B is a static triangle list; its
    // use count is raised while the contact holds it.
    TrackedPtr triangleEntry;
    // Touch records of static triangles only: the touched triangle record and
    // its surface index (what wheels read); null and 0 otherwise.
    const void* triangle = nullptr;
    int surface = 0;
    // The closest features of A's and B's cores.
    PolyFeature* featureA = nullptr;
    PolyFeature* featureB = nullptr;
    // On A's surface in A's axes, on B's surface in B's axes.
    Vector3 pointA = {};
    Vector3 pointB = {};
    // Unit, world axes, from B towards A.
    Vector3 normal = {};
    // Gap between the surfaces, negative when they interpenetrate.
    float distance = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    unsigned contactFlags = 0;
    // Impulse of the last resolution; collision events compare it.
    float impulse = 0.0f;
    float timeOfImpact = 0.0f;
    // The poses of both bodies' next states when the contact was last
    // measured with neither side able to move; a contact whose bodies are
    // still there is not measured again (phys_contacts).
    bool measuredAtRest = false;
    Vector3 restPositionA = {};
    Vector3 restPositionB = {};
    Quaternion restOrientationA = {};
    Quaternion restOrientationB = {};
    // What a resting contact carries from one step into the next: the
    // normal force and the friction force (world axes, on A) it ended its
    // last resolution with, applied again by its first resolution of the
    // next step; the step of that resolution (PhysicsWorld::stepCounter);
    // and the separating speed a bounce of the running step asked for.
    float carriedForce = 0.0f;
    Vector3 carriedFriction = {};
    int carriedStep = -1;
    float bounceSpeed = 0.0f;
    // Where the world files the contact by its bodies (phys_contact_pairs).
    const RigidBody* pairA = nullptr;
    const RigidBody* pairB = nullptr;
    ContactJoint* pairNext = nullptr;
    ContactJoint* pairPrevious = nullptr;
    bool pairFiled = false;

    // Fills the record as a new contact: links both bodies and the triangle
    // entry (raising its use count), copies features, points, normal and
    // distance; friction is the smaller and restitution the product of the
    // two shapes' values, 0.5 and 0.5 when a body (or its shape) is missing.
    void setup(RigidBody* a, RigidBody* b, TrackedTarget* entry, PolyFeature* fa, PolyFeature* fb,
               const Vector3& pa, const Vector3& pb, const Vector3& n, float d);

    // Unlinks both bodies and gives the triangle entry back. Result: 1.
    int release() override;
    // Resolves a new or resting contact once: an impulse on the velocities,
    // a correction force, friction and a position displacement at the roots.
    // Result: 0 nothing done, 1 resolved, 2 resolved with sliding friction.
    int resolveImpulse() override;
    // A resting contact's first call in a step applies the forces it
    // carried through the last one to its awake roots (resolveImpulse does
    // it when this was not called). Nothing for others.
    void carryForces();
    // Both bodies present and, when the contact holds one, the triangle entry.
    int isValid() override;
};
