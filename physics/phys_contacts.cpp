// The world's contacts: creation, upkeep against the next states and the
// resolution of new contacts as impacts with their collision events.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/ContactJoint.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/TriangleCacheEntry.h"
#include "physics/phys_contact_pairs.h"
#include "physics/phys_contact_roots.h"
#include "physics/phys_contact_support.h"
#include "physics/phys_core_penetration.h"
#include "physics/phys_deep_overlap.h"
#include "physics/phys_integrate.h"
#include "physics/phys_shape_features.h"
#include "physics/phys_triangle_depth.h"
#include "physics/phys_vector_ops.h"
#include "platform/sys_token.h"

#include <initializer_list>

namespace {

const unsigned EVENT_COLLISION = 1;
// Contacts farther apart than the swept radii and this are gone.
const float SEPARATION_MARGIN = 0.05f;
// Contacts closer than the swept radii and this keep the passes going.
const float TOUCH_TOLERANCE = 0.02f;
const int SEARCH_QUERIES = 10;

const CollisionShape* shape_of(const RigidBody* body) {
    BodyDefinition* definition = body->bodyDefinition();
    return definition != nullptr ? definition->collisionShape() : nullptr;
}

// The shape whose core holds the contact's feature B: the static triangle's
// polyhedron when the contact holds a triangle entry (the world body only
// places it), else B's own shape.
const CollisionShape* shape_b_of(const ContactJoint& contact, const RigidBody* b) {
    if (auto* entry = contact.triangleEntry.get<TriangleCacheEntry>()) {
        return &entry->shape;
    }
    return shape_of(b);
}

// The recorded new contact of a root that a contact with timeOfImpact would
// replace; null when it has none.
ContactJoint* recorded_contact(const RigidBody* root) {
    return root != nullptr && (root->flags & RB_INCONTACT) != 0 ? root->contact : nullptr;
}

bool earlier_recorded(const RigidBody* root, float timeOfImpact) {
    return root != nullptr && (root->flags & RB_INCONTACT) != 0 && timeOfImpact > root->contactTime;
}

void mark_incontact(RigidBody* body, RigidBody* root, ContactJoint* contact, float timeOfImpact) {
    if (!phys_contact_usable(root) || (root->flags & RB_SEPARATE) != 0) {
        return;
    }
    root->otherState().stateFlags &= ~BS_VALID;
    for (RigidBody* b : {root, body}) {
        b->flags |= RB_INCONTACT;
        b->contactTime = timeOfImpact;
        b->contact = contact;
    }
}

// The state of body used while searching: its next state, or for a dynamic
// body the state at fraction f between current (0) and next (1).
const BodyState& search_state(const RigidBody& body, BodyState& scratch, float f) {
    if ((body.flags & RB_DYNAMIC) == 0) {
        return body.otherState();
    }
    scratch = body.otherState();
    phys_interpolate_state(body.otherState(), body.state(), scratch, f);
    return scratch;
}

// Points of one body closer than this stand for the same place.
const float SAME_POINT = 0.01f;

// Whether c already is the contact fresh would add: the same bodies and
// features, or the same bodies and face of B with A's point in the same
// place (two vertices of one face lying on it spread to one point).
bool same_contact(const ContactJoint& c, const ContactJoint& fresh) {
    if (c.firstBody() != fresh.firstBody() || c.secondBody() != fresh.secondBody()) {
        return false;
    }
    if (c.featureA == fresh.featureA && c.featureB == fresh.featureB) {
        return true;
    }
    if (c.featureB != fresh.featureB || fresh.featureB == nullptr) {
        return false;
    }
    Vector3 apart = phys_sub(c.pointA, fresh.pointA);
    return phys_dot(apart, apart) < SAME_POINT * SAME_POINT;
}

// The verification query on the contact's features; for a static triangle a
// triangle edge crossing a face of A reads as A's depth below the triangle.
float query(ContactJoint& contact, const BodyState& sa, const BodyState& sb,
            const CollisionShape& shapeA, const CollisionShape& shapeB, bool* retracked = nullptr) {
    ++phys_world->statistics[PHYS_STAT_FEATURE_QUERIES];
    float o = phys_check_features(sa, sb, shapeA, shapeB, &contact.featureA, &contact.featureB,
                                  &contact.pointA, &contact.pointB, &contact.normal);
    if (o == 0.0f) {
        // The cached pair is no longer the closest one (or touches exactly):
        // the walk from it finds the pair that is, usually in a step or two.
        // Dropping the contact instead would leave the bodies without it
        // for the rest of the step, since the detection pass meets them
        // again only when one of them moves anew.
        ++phys_world->statistics[PHYS_STAT_FEATURE_QUERIES];
        o = phys_closest_features(sa, sb, shapeA, shapeB, &contact.featureA, &contact.featureB,
                                  &contact.pointA, &contact.pointB, &contact.normal);
        if (retracked != nullptr) {
            *retracked = true;
        }
    }
    if (contact.triangleEntry.target() == nullptr) {
        if (shapeA.sweptRadius == 0.0f && shapeB.sweptRadius == 0.0f) {
            // Cores without a margin may overlap: the least overlap counts,
            // as when the contact was made.
            o = phys_core_penetration(sa, shapeA.core, sb, shapeB.core, o, contact.normal,
                                      contact.pointA, contact.pointB);
        }
        return o;
    }
    return phys_triangle_edge_depth(o, sa, shapeA, sb, shapeB, contact.featureA, &contact.featureB,
                                    &contact.pointA, &contact.pointB, &contact.normal);
}

// (point A - point B) . normal with both points placed on the next states.
float next_separation(const ContactJoint& contact, const RigidBody& a, const RigidBody& b) {
    Vector3 pa;
    Vector3 pb;
    a.previousLocalToWorld(&contact.pointA, pa);
    b.previousLocalToWorld(&contact.pointB, pb);
    return phys_dot(phys_sub(pa, pb), contact.normal);
}

// Moves the points from the cores onto the surfaces; the rotations are those
// of the states last used for each body.
void onto_surfaces(ContactJoint& contact, float o, float ra, float rb, const Matrix3& rotationA,
                   const Matrix3& rotationB) {
    float distance = o;
    if (ra > 0.0f) {
        distance -= ra;
        phys_offset_along_normal(contact.pointA, rotationA, contact.normal, -ra);
    }
    if (rb > 0.0f) {
        distance -= rb;
        phys_offset_along_normal(contact.pointB, rotationB, contact.normal, rb);
    }
    contact.distance = distance;
}

// Whether another contact stands for the same place as contact.
bool duplicated(const ContactJoint& contact) {
    for (const ContactJoint* other =
             phys_contact_pairs_first(contact.firstBody(), contact.secondBody());
         other != nullptr; other = other->pairNext) {
        if (other != &contact && same_contact(*other, contact)) {
            return true;
        }
    }
    return false;
}

void send_collision(RigidBody& body, int token) {
    if (phys_services.sendEvent == nullptr) {
        return;
    }
    if (body.owner.id() != 0) {
        phys_services.sendEvent(body.owner, nullptr, EVENT_COLLISION, token);
    }
    RigidBody* root = body.attachmentRoot();
    if (root != &body && root->owner.id() != body.owner.id() && root->owner.id() != 0) {
        phys_services.sendEvent(root->owner, nullptr, EVENT_COLLISION, token);
    }
}

// Whether a contact's side can move in this pass: usable and awake.
bool moves(const RigidBody* root, bool usable) {
    return usable && (root->flags & RB_ASLEEP) == 0;
}

bool same_pose(const BodyState& s, const Vector3& position, const Quaternion& orientation) {
    return s.position.x == position.x && s.position.y == position.y && s.position.z == position.z &&
           s.orientation.x == orientation.x && s.orientation.y == orientation.y &&
           s.orientation.z == orientation.z && s.orientation.w == orientation.w;
}

// Whether the contact was measured with neither side able to move and both
// bodies' next states are still where they were then.
bool unchanged_at_rest(const ContactJoint& c, const RigidBody* a, const RigidBody* b) {
    return c.measuredAtRest && same_pose(a->otherState(), c.restPositionA, c.restOrientationA) &&
           same_pose(b->otherState(), c.restPositionB, c.restOrientationB);
}

} // namespace

void PhysicsWorld::removeContact(ContactJoint* contact) {
    if (contact == nullptr) {
        return;
    }
    for (RigidBody* body : {contact->firstBody(), contact->secondBody()}) {
        if (body == nullptr) {
            continue;
        }
        RigidBody* root = phys_contact_root(body);
        for (RigidBody* b : {body, root}) {
            if (b->contact == contact) {
                b->flags &= ~RB_INCONTACT;
                b->contact = nullptr;
            }
        }
    }
    phys_contact_pairs_remove(contact);
    contact->release();
    contact->unlink();
    --contactCount;
    ++contactsRemoved;
    delete contact;
}

ContactJoint* PhysicsWorld::addContact(RigidBody* bodyA, RigidBody* bodyB,
                                       TrackedTarget* triangleEntry, PolyFeature* featureA,
                                       PolyFeature* featureB, const Vector3& pointA,
                                       const Vector3& pointB, const Vector3& normal, float distance,
                                       float timeOfImpact) {
    RigidBody* rootA = phys_contact_root(bodyA);
    RigidBody* rootB = phys_contact_root(bodyB);
    // Only the earliest new contact of a root per pass survives. Both roots
    // are asked before anything is discarded, so a refusal by one side never
    // costs the other its contact.
    if (earlier_recorded(rootA, timeOfImpact) || earlier_recorded(rootB, timeOfImpact)) {
        phys_retest_pair(bodyA, bodyB);
        return nullptr;
    }
    ContactJoint* contact = new ContactJoint;
    if (contact == nullptr) {
        return nullptr;
    }
    contact->setup(bodyA, bodyB, triangleEntry, featureA, featureB, pointA, pointB, normal,
                   distance);
    contact->timeOfImpact = timeOfImpact;
    const CollisionShape* shapeA = bodyA != nullptr ? shape_of(bodyA) : nullptr;
    const CollisionShape* shapeB = bodyB != nullptr ? shape_b_of(*contact, bodyB) : nullptr;
    if (shapeA != nullptr && shapeB != nullptr) {
        phys_spread_contact_points(*contact, bodyA->otherState(), bodyB->otherState(), *shapeA,
                                   *shapeB);
    }
    if (duplicated(*contact)) {
        contact->release();
        delete contact;
        return nullptr;
    }
    ContactJoint* replacedA = recorded_contact(rootA);
    ContactJoint* replacedB = recorded_contact(rootB);
    if (replacedA != nullptr) {
        removeContact(replacedA);
    }
    if (replacedB != nullptr && replacedB != replacedA) {
        removeContact(replacedB);
    }
    contacts.append(contact);
    phys_contact_pairs_add(contact);
    ++contactCount;
    mark_incontact(bodyA, rootA, contact, timeOfImpact);
    if (bodyB != nullptr) {
        mark_incontact(bodyB, rootB, contact, timeOfImpact);
    }
    ++contactsCreated;
    return contact;
}

void PhysicsWorld::updateContacts() {
    T_ListNode* node = contacts.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        ContactJoint* contact = static_cast<ContactJoint*>(node);
        node = following;
        if (contact->isValid() == 0) {
            removeContact(contact);
            continue;
        }
        RigidBody* a = contact->firstBody();
        RigidBody* b = contact->secondBody();
        RigidBody* rootA = phys_contact_root(a);
        RigidBody* rootB = phys_contact_root(b);
        bool usableA = phys_contact_usable(rootA);
        bool usableB = phys_contact_usable(rootB);
        const CollisionShape* shapeA = shape_of(a);
        const CollisionShape* shapeB = shape_b_of(*contact, b);
        if ((!usableA && !usableB) || shapeA == nullptr || shapeB == nullptr) {
            continue;
        }
        bool atRest = !moves(rootA, usableA) && !moves(rootB, usableB);
        if (atRest && unchanged_at_rest(*contact, a, b)) {
            // Sleepers, or a sleeper on a fixed body, that nothing moved.
            continue;
        }
        contact->measuredAtRest = false;
        float ra = shapeA->sweptRadius;
        float rb = shapeB->sweptRadius;
        float u = ra + rb;
        bool retracked = false;
        float o = query(*contact, a->otherState(), b->otherState(), *shapeA, *shapeB, &retracked);
        if (retracked && duplicated(*contact)) {
            // Its new closest pair is one another contact already holds.
            removeContact(contact);
            continue;
        }
        if (o > u + SEPARATION_MARGIN) {
            removeContact(contact);
            continue;
        }
        float deep = phys_deep_depth(u);
        if (o <= -deep && deep > contact->distance) {
            // Deep: the cores overlap beyond what a contact may push apart.
            onto_surfaces(*contact, o, ra, rb, a->otherState().rotation, b->otherState().rotation);
            continue;
        }
        if (o < u + TOUCH_TOLERANCE) {
            if (usableA) {
                rootA->otherState().stateFlags &= ~BS_VALID;
            }
            if (usableB) {
                rootB->otherState().stateFlags &= ~BS_VALID;
            }
            settled = 0;
        } else if (contact->carriedForce != 0.0f) {
            // What it carries into the step is weighed again in this pass.
            settled = 0;
        }
        // The states the last query used; the search's scratch states live
        // as long as these may point at them.
        BodyState scratchA;
        BodyState scratchB;
        const BodyState* lastA = &a->otherState();
        const BodyState* lastB = &b->otherState();
        if (o <= u) {
            // Search back for the time of impact between current and next.
            float f = 0.5f;
            float s = 0.25f;
            for (int n = 0; n < SEARCH_QUERIES; ++n) {
                const BodyState& sa = search_state(*a, scratchA, f);
                const BodyState& sb = search_state(*b, scratchB, f);
                lastA = &sa;
                lastB = &sb;
                o = query(*contact, sa, sb, *shapeA, *shapeB);
                if (o <= u) {
                    f -= s;
                } else if (o < u + TOUCH_TOLERANCE && next_separation(*contact, *a, *b) < 0.0f) {
                    break;
                } else {
                    f += s;
                }
                s *= 0.5f;
            }
            if (o <= u) {
                o = query(*contact, a->state(), b->state(), *shapeA, *shapeB);
                lastA = &a->state();
                lastB = &b->state();
            }
        }
        onto_surfaces(*contact, o, ra, rb, lastA->rotation, lastB->rotation);
        phys_spread_contact_points(*contact, *lastA, *lastB, *shapeA, *shapeB);
        if (atRest && lastA == &a->otherState() && lastB == &b->otherState()) {
            contact->measuredAtRest = true;
            contact->restPositionA = lastA->position;
            contact->restOrientationA = lastA->orientation;
            contact->restPositionB = lastB->position;
            contact->restOrientationB = lastB->orientation;
        }
    }
}

int PhysicsWorld::resolveImpacts() {
    int sum = 0;
    for (T_ListNode* node = contacts.first(); node != nullptr; node = node->next()) {
        ContactJoint* contact = static_cast<ContactJoint*>(node);
        if (contact->type != JOINT_NEW_CONTACT) {
            continue;
        }
        RigidBody* a = contact->firstBody();
        RigidBody* b = contact->secondBody();
        bool sleptA = a != nullptr && (a->flags & RB_ASLEEP) != 0;
        bool sleptB = b != nullptr && (b->flags & RB_ASLEEP) != 0;
        int result = contact->resolveImpulse();
        int token = sys_token_of(contact, TOKEN_CONTACT);
        if (a != nullptr) {
            phys_clear_incontact(a);
            if (contact->impulse > a->eventThreshold || sleptA) {
                send_collision(*a, token);
            }
        }
        if (b != nullptr) {
            phys_clear_incontact(b);
            if (contact->impulse > b->eventThreshold || sleptB) {
                send_collision(*b, token);
            }
        }
        contact->type = JOINT_RESTING_CONTACT;
        sum += result;
    }
    return sum;
}
