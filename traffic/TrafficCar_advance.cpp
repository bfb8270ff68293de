// The kinematic step of a traffic car. Kept apart from the car's other
// operations: the network elements' tests put their own in its place.
#include "traffic/CarContainer.h"
#include "traffic/MessageReceiver.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficContact.h"
#include "traffic/traffic_messages.h"

#include <algorithm>
#include <cmath>

namespace {

// A car without a way across the crossing ahead stops this far before a
// track's stop point.
constexpr float kStopMargin = 3.0f;
// An obstacle further to the side of the car's line than this (beyond its
// radius) is passed.
constexpr float kSideClearance = 2.0f;
// A car this slow can always stop for an obstacle.
constexpr float kCrawlSpeed = 1.0f;
// The lateral offset drifts back into its band by this much per metre moved.
constexpr float kDriftPerMetre = 0.01f;
// The lane's half width: the band of lateral offsets is this less the car's
// half width.
constexpr float kLaneHalfWidth = 1.5f;

// What the leaders and obstacles leave of the free distance, and the speed
// the car may have where it ends (negative: none).
struct Limit {
    float free;
    float speed;
};

float spacing_of(float speed, float gap) {
    return (std::max(speed - 2.0f, 0.0f) * 0.5f + 1.0f) * gap;
}

// Offset moved towards the band [-band, band] by step, never past its edge
// (towards 0 when the band is empty).
float drift(float offset, float band, float step) {
    if (band <= 0.0f) {
        if (offset > 0.0f) {
            return std::max(offset - step, 0.0f);
        }
        return std::min(offset + step, 0.0f);
    }
    if (offset > band) {
        return std::max(offset - step, band);
    }
    if (offset < -band) {
        return std::min(offset + step, -band);
    }
    return offset;
}

} // namespace

void TrafficCar::advance() {
    CarContainer* container = CarContainer::current();
    if (list == nullptr || container == nullptr || !(updateTime < container->clock)) {
        return;
    }
    float now = container->clock;
    float dt = now - updateTime;
    updateTime = now;

    // 1. How far the reference point may go.
    float f0;
    if (next.element != nullptr) {
        f0 = next.length() + distance - frontExtent;
    } else {
        f0 = distance - frontExtent;
        if (current.index < 0) {
            f0 -= kStopMargin;
        }
    }
    Limit limit{f0, -1.0f};
    float spacing = spacing_of(speed, gap);

    // 3. The leaders.
    if (leader != nullptr) {
        float d = 0.0f;
        if (leader->list == nullptr) {
            leader = nullptr;
        } else if (leader->positionOn(&current, &next, &d)) {
            float candidate = distance - (d + leader->rearExtent) - frontExtent - spacing;
            if (candidate < limit.free) {
                limit.free = candidate;
            }
            if (moving != 0) {
                limit.speed = leader->speed;
            }
        }
    }
    if (moving != 0 && previousLeader != nullptr) {
        float d = 0.0f;
        if (previousLeader->list == nullptr) {
            previousLeader = nullptr;
        } else if (previousLeader->positionOn(&current, &next, &d)) {
            float candidate = distance - (d + previousLeader->rearExtent) - frontExtent - spacing;
            if (candidate < limit.free) {
                limit.free = candidate;
                limit.speed = previousLeader->speed;
            } else if (limit.speed < 0.0f) {
                limit.speed = previousLeader->speed;
            }
        }
    }

    // 4. Obstacles on the current element.
    MessageReceiver* element = current.element;
    for (TrafficContact* contact = element != nullptr ? element->contacts : nullptr;
         contact != nullptr; contact = contact->next) {
        float g = 0.0f;
        float uc = 0.0f;
        if (contact->distance < 0.0f) {
            Vector3 front = current.pointAt(distance, lateralOffset);
            Vector3 d = current.directionAt(distance);
            Vector3 v{front.x - contact->position.x, front.y - contact->position.y,
                      front.z - contact->position.z};
            float a = d.x * v.x + d.y * v.y + d.z * v.z;
            float c = std::fabs(d.x * v.z - d.z * v.x + d.y * v.y);
            if (!(a > 0.0f) || !(c - contact->radius < kSideClearance)) {
                continue;
            }
            g = a - (contact->radius + frontExtent + spacing);
            uc = -(d.x * contact->velocity.x + d.y * contact->velocity.y +
                   d.z * contact->velocity.z);
        } else if (contact->distance < distance) {
            g = distance - (contact->radius + frontExtent + contact->distance + spacing);
            uc = contact->speed;
        } else {
            continue;
        }
        float shrunk = spacing;
        if (g < 0.0f) {
            shrunk = std::max(spacing + g, 0.0f);
            g = 0.0f;
        }
        if (!(g < limit.free)) {
            continue;
        }
        float brake = brakingDeceleration;
        float candidate;
        if (speed <= kCrawlSpeed ||
            (g >= 0.00001f && uc >= 0.0f && (uc * uc - speed * speed) / (2.0f * g) >= -brake)) {
            candidate = g;
            limit.speed = std::max(uc, 0.0f);
        } else {
            float way = speed <= dt * brake ? speed * speed / (2.0f * brake)
                                            : dt * speed - dt * dt * brake * 0.5f;
            candidate = std::max(way, g);
            float slowed = speed - dt * brake;
            limit.speed = std::max(slowed, 0.0f);
            if (shrunk + g <= way && uc <= slowed) {
                container->warn(this);
            }
        }
        if (candidate < limit.free) {
            limit.free = candidate;
        }
    }

    // 5.
    float free = limit.free;
    if (free < 0.0f) {
        free = 0.0f;
        limit.speed = 0.0f;
    }
    if (free > f0) {
        free = f0;
    }

    float band = kLaneHalfWidth - halfWidth;
    if (moving != 0) {
        // 6. The full model.
        float w = 0.0f;
        if (limit.speed >= 0.0f) {
            float room = f0 - free;
            w = std::min(limit.speed, room > 0.0f ? std::sqrt(2.0f * acceleration * room) : 0.0f);
        }
        float m;
        float vmax;
        float rise = acceleration > 0.0f ? (maximumSpeed - speed) / acceleration : 0.0f;
        if (acceleration > 0.0f && dt <= rise) {
            m = (dt * acceleration * 0.5f + speed) * dt;
            vmax = speed + dt * acceleration;
        } else {
            vmax = maximumSpeed;
            m = (dt - rise) * maximumSpeed;
            if (acceleration > 0.0f) {
                m += (maximumSpeed * maximumSpeed - speed * speed) * 0.5f / acceleration;
            }
        }
        float moved;
        if (free <= m) {
            moved = free;
        } else {
            moved = m;
            w = std::sqrt(w * w + 2.0f * acceleration * (free - m));
        }
        distance -= moved;
        lateralOffset = drift(lateralOffset, band, moved * kDriftPerMetre);
        float newSpeed = std::min(w, vmax);
        currentAcceleration = (newSpeed - speed) / dt;
        speed = newSpeed;
    } else {
        // 7. A stopped car jumps at its maximum speed.
        float edge = band > 0.0f ? band : 0.0f;
        lateralOffset = std::clamp(lateralOffset, -edge, edge);
        currentAcceleration = 0.0f;
        if (dt * maximumSpeed <= free) {
            distance -= dt * maximumSpeed;
            speed = maximumSpeed;
        } else {
            distance -= free;
            speed = free / dt;
        }
    }
    // 8.
    if (speed < 0.0f) {
        speed = 0.0f;
    }

    // 9. On to the next element.
    if (distance < 0.0f) {
        if (next.element == nullptr) {
            distance = 0.0f;
            return;
        }
        TrafficPathPosition old = current;
        previous = current;
        current = next;
        next = TrafficPathPosition();
        distance += current.length();
        if (list != nullptr) {
            list->remove(this);
        }
        TrafficCarArgument entering{this, current.index};
        current.element->message(TRAFFIC_MSG_ENTER, &entering);
        TrafficCarArgument left{this, old.index};
        old.element->message(TRAFFIC_MSG_LEFT, &left);
    }
}
