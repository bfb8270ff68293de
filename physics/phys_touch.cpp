// Touch events of touch-only bodies and the overlaps of sensor bodies.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/ContactJoint.h"
#include "physics/OverlapRecord.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_shape_features.h"
#include "physics/phys_vector_ops.h"
#include "platform/sys_token.h"

#include <cmath>

namespace {

const unsigned EVENT_TOUCH = 0x20;
const unsigned EVENT_TOUCH_ENDED = 0x40;
const float BOUNDING_MARGIN = 0.05f;

const CollisionShape* shape_of(const RigidBody* body) {
    BodyDefinition* definition = body != nullptr ? body->bodyDefinition() : nullptr;
    return definition != nullptr ? definition->collisionShape() : nullptr;
}

float bounding_radius(const RigidBody* body) {
    const CollisionShape* shape = shape_of(body);
    return shape != nullptr ? shape->boundingRadius : 0.0f;
}

// The two reusable touch records: one for sensors, one for other bodies.
ContactJoint& touch_record(bool sensor) {
    static ContactJoint sensorRecord;
    static ContactJoint otherRecord;
    return sensor ? sensorRecord : otherRecord;
}

// Sends code to owner with the record named by a token that dies with the call.
void deliver(ResourceRef& owner, unsigned code, ContactJoint& record) {
    if (phys_services.sendEvent == nullptr || owner.id() == 0) {
        return;
    }
    int token = sys_token_of(&record, TOKEN_TOUCH);
    phys_services.sendEvent(owner, nullptr, code, token);
    sys_token_drop(&record);
}

OverlapRecord* find_overlap(PhysicsWorld& world, const RigidBody* sensor, const RigidBody* other) {
    for (T_ListNode* node = world.overlaps.first(); node != nullptr; node = node->next()) {
        OverlapRecord* record = static_cast<OverlapRecord*>(node);
        // The owner id must match too: a body that has passed to another owner since then counts
        // as a new overlap. The other body is read here, so it must not be null.
        if (record->sensorBody() == sensor && record->otherBody() == other &&
            record->otherOwner.id() == other->owner.id()) {
            return record;
        }
    }
    return nullptr;
}

bool is_capsule(int type) {
    return type == SHAPE_CAPSULE_X || type == SHAPE_CAPSULE_Y || type == SHAPE_CAPSULE_Z;
}

// The far end of an edge feature: its second end vertex.
const Vector3* second_end(const PolyFeature& edge) {
    if (edge.neighbourCount < 2 || edge.neighbours[1].feature == nullptr) {
        return nullptr;
    }
    return edge.neighbours[1].feature->point;
}

// The touch geometry being corrected: features, points and normal.
struct Touch {
    PolyFeature* featureA;
    PolyFeature* featureB;
    // Each point is kept in its own body's axes, while the normal is in world axes.
    Vector3 pointA;
    Vector3 pointB;
    Vector3 normal;
    float distance;
};

// A's core edge against B's faces: the first face (other than B's present
// feature) that the edge crosses strictly, inside all of the face's
// neighbour planes, becomes B's feature with its normal and crossing point.
// Result: whether a face was found.
bool find_crossing(Touch& touch, const PolyFeature& edge, const BodyState& sa, const BodyState& sb,
                   const Polyhedron& coreB) {
    const Vector3* endB = second_end(edge);
    if (endB == nullptr || edge.point == nullptr) {
        return false;
    }
    Vector3 ends[2];
    const Vector3* local[2] = {edge.point, endB};
    for (int i = 0; i < 2; ++i) {
        Vector3 world;
        world.setRotated(sa.rotation, *local[i]);
        world.add(sa.position);
        sb.worldToLocal(world, ends[i]);
    }
    for (int i = 0; i < coreB.featureCount; ++i) {
        PolyFeature& face = coreB.features[i];
        if (face.type != POLY_FACE || &face == touch.featureB || face.point == nullptr) {
            continue;
        }
        float f0 = phys_dot(phys_sub(ends[0], *face.point), face.vector);
        float f1 = phys_dot(phys_sub(ends[1], *face.point), face.vector);
        // Strictly opposite signs are required, so an end lying exactly on the plane, or an edge
        // parallel to it, is no crossing. This also keeps f0 - f1 below from being zero.
        if (!((f0 < 0.0f && f1 > 0.0f) || (f0 > 0.0f && f1 < 0.0f))) {
            continue;
        }
        // The share of the edge before the plane: f0 = -1 and f1 = 3 give -1 / -4 = 0.25, a
        // quarter of the way from the first end.
        float t = std::fabs(f0 / (f0 - f1));
        Vector3 crossing = ends[0];
        crossing.addScaled(phys_sub(ends[1], ends[0]), t);
        bool inside = true;
        for (int k = 0; k < face.neighbourCount && inside; ++k) {
            const PolyNeighbour& n = face.neighbours[k];
            inside = phys_dot(phys_sub(crossing, *n.planePoint), n.planeNormal) >= 0.0f;
        }
        if (!inside) {
            continue;
        }
        touch.featureB = &face;
        touch.normal.setRotated(sb.rotation, face.vector);
        touch.pointB = crossing;
        touch.pointA = *local[0];
        touch.pointA.addScaled(phys_sub(*local[1], *local[0]), t);
        return true;
    }
    return false;
}

} // namespace

// A sensor reports only the first touch of an overlap with a body; later ones just refresh
// lastTouch, which keeps expireOverlaps from ending it. Other bodies, and a sensor given no other
// body, go on to deliver on each call. The result is 0 in each case.
int PhysicsWorld::sendTouch(RigidBody* body, RigidBody* other, const void* triangle, int surface,
                            const Vector3& pointA, const Vector3& pointB, const Vector3& normal,
                            float distance) {
    if (body == nullptr) {
        return 0;
    }
    bool sensor = (body->flags & RB_SENSOR) != 0;
    if (sensor && other != nullptr) {
        // Parts attached to one root share one overlap, so passing from part to part raises no new
        // touch event.
        other = other->attachmentRoot();
        if (OverlapRecord* known = find_overlap(*this, body, other)) {
            known->lastTouch = time;
            return 0;
        }
        OverlapRecord* record = new OverlapRecord;
        if (record != nullptr) {
            record->sensor.moveTo(body);
            record->other.moveTo(other);
            record->lastTouch = time;
            record->sensorOwner.assign(body->owner);
            record->otherOwner.assign(other->owner);
            if (T_ListNode* first = overlaps.first()) {
                first->insertBefore(record);
            } else {
                overlaps.append(record);
            }
            ++overlapCount;
        }
    }
    ContactJoint& record = touch_record(sensor);
    record.setup(body, other, nullptr, nullptr, nullptr, pointA, pointB, normal, distance);
    record.triangle = triangle;
    record.surface = surface;
    deliver(body->owner, EVENT_TOUCH, record);
    // The record is static and outlives this call, so it must not keep pointing at the triangle of
    // this touch.
    record.triangle = nullptr;
    record.surface = 0;
    record.release();
    return 0;
}

// Tells the sensor's owner, then unlinks and deletes the record, so the caller must not use it
// afterwards. If the sensor is gone no event is sent; the other body may be null in the event.
void PhysicsWorld::endTouch(OverlapRecord* record) {
    if (record == nullptr) {
        return;
    }
    RigidBody* sensor = record->sensorBody();
    if (sensor != nullptr) {
        ContactJoint* ended = new ContactJoint;
        if (ended != nullptr) {
            Vector3 zero = {0.0f, 0.0f, 0.0f};
            ended->setup(sensor, record->otherBody(), nullptr, nullptr, nullptr, zero, zero, zero,
                         0.0f);
            deliver(sensor->owner, EVENT_TOUCH_ENDED, *ended);
            ended->release();
            delete ended;
        }
    }
    record->unlink();
    --overlapCount;
    delete record;
}

// An overlap ends when either body is gone, or when it has had no recent touch and the bounding
// spheres are apart. A pair that stays close without touching therefore keeps its overlap.
void PhysicsWorld::expireOverlaps() {
    T_ListNode* node = overlaps.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        OverlapRecord* record = static_cast<OverlapRecord*>(node);
        node = following;
        RigidBody* sensor = record->sensorBody();
        RigidBody* other = record->otherBody();
        if (sensor != nullptr && other != nullptr) {
            // The grace is two steps: at time 1.00 with dt 0.01, a last touch at 0.99 keeps the
            // overlap, while one at 0.95 leaves it to the sphere test.
            if (record->lastTouch >= time - 2.0f * dt) {
                continue;
            }
            float reach = bounding_radius(sensor) + bounding_radius(other) + BOUNDING_MARGIN;
            Vector3 apart = phys_sub(sensor->otherState().position, other->otherState().position);
            // Squares are compared to spare a root. Radii 1 and 0.5 give a reach of 1.55: centres
            // 1.5 apart keep the overlap, 1.6 apart end it.
            if (reach * reach > phys_dot(apart, apart)) {
                continue;
            }
        }
        endTouch(record);
    }
}

void PhysicsWorld::touchBodies(RigidBody* touching, RigidBody* other, const BodyState& stateA,
                               const BodyState& stateB, const CollisionShape& shapeA,
                               const CollisionShape& shapeB) {
    Touch touch = {};
    touch.distance =
        phys_closest_features(stateA, stateB, shapeA, shapeB, &touch.featureA, &touch.featureB,
                              &touch.pointA, &touch.pointB, &touch.normal);
    float ra = shapeA.sweptRadius;
    float rb = shapeB.sweptRadius;
    float reach = ra + rb;
    if (touch.distance >= reach) {
        return;
    }
    const Polyhedron& coreA = shapeA.core;
    if (is_capsule(shapeA.type) && touch.featureA != nullptr && coreA.featureCount >= 3) {
        // Feature 2 serves as the capsule's core edge, hence the count of at least 3 above; e is
        // its direction in world axes.
        PolyFeature* edge = &coreA.features[2];
        Vector3 e;
        e.setRotated(stateA.rotation, edge->vector);
        bool faceB = touch.featureB != nullptr && touch.featureB->type == POLY_FACE;
        if (touch.featureA->type == POLY_EDGE && !faceB) {
            if (rb > 0.0f) {
                float d = touch.distance;
                // Reach, d and along form a right triangle: reach 5 and d 3 give along 4. With
                // unit vectors at right angles, 0.6 of the old normal plus 0.8 of e is again of
                // unit length, and pointA slides the same 4 along the edge.
                float along = std::sqrt(reach * reach - d * d);
                Vector3 n = phys_scaled(touch.normal, d);
                n.addScaled(e, along);
                touch.normal = phys_scaled(n, 1.0f / reach);
                touch.pointA.addScaled(touch.featureA->vector, along);
            }
        } else if (touch.featureA->type == POLY_EDGE) {
            if (phys_dot(e, touch.normal) < 0.0f) {
                // The present face is left out of this search. If no other face is crossed, the
                // feature, points and normal stay, but the distance becomes 0 either way.
                find_crossing(touch, *touch.featureA, stateA, stateB, shapeB.core);
                touch.distance = 0.0f;
            }
        } else if (touch.featureA == &coreA.features[0]) {
            if (phys_dot(e, touch.normal) < 0.0f) {
                touch.featureA = edge;
                // Cleared so that B's present face is searched too. If no face is crossed,
                // featureB stays null and the points and normal are unchanged.
                touch.featureB = nullptr;
                find_crossing(touch, *edge, stateA, stateB, shapeB.core);
            }
        }
    }
    if (rb > 0.0f) {
        // The distance so far was measured to B's core: 0.3 with rb 0.2 leaves 0.1, and pointB is
        // shifted by rb to match.
        touch.distance -= rb;
        phys_offset_along_normal(touch.pointB, stateB.rotation, touch.normal, rb);
    }
    sendTouch(touching, other, nullptr, 0, touch.pointA, touch.pointB, touch.normal,
              touch.distance);
}
