// Obstacles: the contacts of moving objects with the network's elements,
// noted by the collision pass and read by the cars planning their speed.
#include "traffic/CarContainer.h"
#include "traffic/ObjectBinding.h"

#include <cmath>

namespace {

// An obstacle this much beyond a crossing's radius is not on it, and one off
// an arm track's path is on it only this close to its ends.
constexpr float kNearCrossing = 10.0f;
constexpr float kNearEnd = 10.0f;
// An obstacle further to the side of a track's path than this, beyond its
// radius, is not on the track.
constexpr float kTrackSide = 2.0f;

float horizontal_distance_sq(const Vector3& a, const Vector3& b) {
    float dx = a.x - b.x;
    float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

float distance_sq(const Vector3& a, const Vector3& b) {
    float dy = a.y - b.y;
    return horizontal_distance_sq(a, b) + dy * dy;
}

} // namespace

// Keeps at most one contact per pair of obstacle and element: a repeated report finds the old
// record and the caller overwrites it. A new one goes to the front of two lists at once, the
// element's and the obstacle's. Null means the pool had none to give, which the fill in
// noteCrossing accepts.
TrafficContact* CarContainer::contactFor(TrafficObstacle* obstacle, MessageReceiver* element) {
    for (TrafficContact* c = obstacle->firstContact; c != nullptr; c = c->nextOfObstacle) {
        if (c->element == element) {
            return c;
        }
    }
    TrafficContact* c = contactPool.take();
    if (c == nullptr) {
        return nullptr;
    }
    c->element = element;
    c->next = element->contacts;
    if (element->contacts != nullptr) {
        element->contacts->previous = c;
    }
    element->contacts = c;
    c->nextOfObstacle = obstacle->firstContact;
    obstacle->firstContact = c;
    return c;
}

// Notes the obstacle on the crossing itself and on each arm's track separately, so one call can
// leave several contacts. A distance of -1 with speed 0 marks a contact that has no place along a
// path.
void CarContainer::noteCrossing(TrafficCrossing* crossing, TrafficObstacle* obstacle,
                                const Vector3& position, const Vector3& velocity, float radius) {
    auto fill = [&](TrafficContact* c, float distance, float speed) {
        if (c == nullptr) {
            return;
        }
        c->distance = distance;
        c->position = position;
        c->speed = speed;
        c->velocity = velocity;
        c->radius = radius;
    };
    // A crossing radius of 15 gives a reach of 25, so the squared distance has to stay below 625.
    float reach = crossing->radius + kNearCrossing;
    if (distance_sq(crossing->centre, position) < reach * reach) {
        fill(contactFor(obstacle, crossing), -1.0f, 0.0f);
    }
    for (int a = 0; a < crossing->armCount; ++a) {
        TrafficTrack* track = crossing->arms[a].track;
        float s = 0.0f;
        float lateral = 0.0f;
        if (track->path.project(position.x, position.z, &s, &lateral)) {
            // The side offset can have either sign. At 2.5 to the side, an obstacle of radius 1
            // leaves 1.5 and counts, while one of radius 0.5 leaves 2 and does not.
            if (std::fabs(lateral) - radius < kTrackSide) {
                Vector3 d = track->path.directionAt(s);
                // Positive when the obstacle moves against the track: with direction (1, 0, 0), a
                // velocity of (-5, 0, 0) gives 5 and (5, 0, 0) gives -5.
                float speed = -(d.x * velocity.x + d.y * velocity.y + d.z * velocity.z);
                fill(contactFor(obstacle, track), s, speed);
            }
        } else if (distance_sq(track->path.startPoint, position) < kNearEnd * kNearEnd ||
                   distance_sq(track->path.endPoint, position) < kNearEnd * kNearEnd) {
            fill(contactFor(obstacle, track), -1.0f, 0.0f);
        }
    }
}

void CarContainer::noteObstacleContact(WorldTrafficElement* element, ResourceRef& obstacle,
                                       const Vector3& position, const Vector3& velocity,
                                       float radius) {
    ObjectBinding* binding = ObjectBinding::of(element);
    if (binding == nullptr) {
        return;
    }
    TrafficObstacle* record = nullptr;
    // Records are matched by resource id, so one object keeps one record however many reports
    // arrive.
    for (TrafficObstacle* o = obstacles; o != nullptr; o = o->next) {
        if (o->object.id() == obstacle.id()) {
            record = o;
            break;
        }
    }
    if (record == nullptr) {
        record = obstaclePool.take();
        if (record == nullptr) {
            return;
        }
        record->object.assign(obstacle);
        record->next = obstacles;
        obstacles = record;
    }
    if (binding->kind() == TRAFFIC_KIND_ROAD) {
        auto* road = static_cast<TrafficRoad*>(binding);
        noteCrossing(road->endA, record, position, velocity, radius);
        // A road that starts and ends at one crossing is noted there once.
        if (road->endB != road->endA) {
            noteCrossing(road->endB, record, position, velocity, radius);
        }
    } else {
        noteCrossing(static_cast<TrafficCrossing*>(binding), record, position, velocity, radius);
    }
    // A record stays listed only with contacts, so an object near nothing, or one for which no
    // contact could be had, leaves again.
    if (record->firstContact == nullptr) {
        releaseObstacle(record);
    }
}

// Unlinks each contact from its element before the contact returns to the pool; otherwise elements
// would keep pointers to reused records.
void CarContainer::releaseObstacle(TrafficObstacle* obstacle) {
    for (TrafficContact* c = obstacle->firstContact; c != nullptr;) {
        TrafficContact* following = c->nextOfObstacle;
        // No previous contact means this one heads the element's list, so the element's own
        // pointer has to move on.
        if (c->previous != nullptr) {
            c->previous->next = c->next;
        } else {
            c->element->contacts = c->next;
        }
        if (c->next != nullptr) {
            c->next->previous = c->previous;
        }
        contactPool.give(c);
        c = following;
    }
    obstacle->firstContact = nullptr;
    for (TrafficObstacle** at = &obstacles; *at != nullptr; at = &(*at)->next) {
        if (*at == obstacle) {
            *at = obstacle->next;
            break;
        }
    }
    obstacle->object.release();
    obstaclePool.give(obstacle);
}

void CarContainer::clearObstacle(ResourceRef& obstacle) {
    for (TrafficObstacle* o = obstacles; o != nullptr; o = o->next) {
        if (o->object.id() == obstacle.id()) {
            releaseObstacle(o);
            return;
        }
    }
}

void CarContainer::purgeObstacles() {
    for (TrafficObstacle* o = obstacles; o != nullptr;) {
        // Read first, since releaseObstacle gives o back to its pool.
        TrafficObstacle* following = o->next;
        if (o->object.getResource() == nullptr) {
            releaseObstacle(o);
        }
        o = following;
    }
}
