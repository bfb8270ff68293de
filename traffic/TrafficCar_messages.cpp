// The car's answers to the element messages and its place measured on
// another path. Kept apart from the car's other operations: the network
// elements' tests put their own definitions of these in their place.
#include "traffic/CarContainer.h"
#include "traffic/TrafficCar.h"
#include "traffic/traffic_messages.h"
#include "traffic/traffic_statistics.h"

#include <cmath>

namespace {

// Only element and index are compared. A null pointer or a position without an element matches
// nothing, so two empty positions are not the same place.
bool same_place(const TrafficPathPosition* a, const TrafficPathPosition& b) {
    return a != nullptr && a->element != nullptr && a->element == b.element && a->index == b.index;
}

} // namespace

int TrafficCar::message(int code, void* argument) {
    switch (code) {
    case TRAFFIC_MSG_HALF_LENGTH: {
        // Extents of 2.0 and 2.5 give 2.25 through the argument and 225, in hundredths, as the
        // answer.
        float half = (frontExtent + rearExtent) / 2.0f;
        if (argument != nullptr) {
            *static_cast<float*>(argument) = half;
        }
        return int(half * 100.0f);
    }
    case TRAFFIC_MSG_GO:
        // Only the change from standing to moving counts and enlists the car, so a repeated go
        // leaves the statistics right.
        if (moving == 0) {
            ++traffic_moving_cars();
            moving = 1;
            if (CarContainer* container = CarContainer::current()) {
                container->enlistMoving(this);
            }
        }
        return 1;
    case TRAFFIC_MSG_STOP_UNLESS_NEXT:
        // A car that already has its next element keeps moving and answers 0; any other is stopped
        // by the case below.
        if (next.element != nullptr) {
            return 0;
        }
        [[fallthrough]];
    case TRAFFIC_MSG_STOP:
        if (moving != 0) {
            --traffic_moving_cars();
            moving = 0;
        }
        return 1;
    case TRAFFIC_MSG_NOTHING_A:
    case TRAFFIC_MSG_NOTHING_B:
        return 1;
    case TRAFFIC_MSG_LENGTH:
        *static_cast<int*>(argument) = int(std::ceil(frontExtent + rearExtent + gap));
        return 1;
    case TRAFFIC_MSG_TIME: {
        advance();
        // Time to a point 3.0 short of the path's end at half the maximum speed: with distance 20,
        // front extent 2 and maximum speed 10 it is 15 / 5 = 3. Negative times become 0.
        float time =
            maximumSpeed > 0.0f ? (distance - frontExtent - 3.0f) / (maximumSpeed * 0.5f) : 0.0f;
        *static_cast<float*>(argument) = time > 0.0f ? time : 0.0f;
        return 1;
    }
    case TRAFFIC_MSG_NO_NEXT:
        return next.element == nullptr ? 1 : 0;
    case TRAFFIC_MSG_FORGET_LEADERS:
        leader = nullptr;
        previousLeader = nullptr;
        return 1;
    case TRAFFIC_MSG_LEADER: {
        auto* newLeader = static_cast<TrafficCar*>(argument);
        // Naming the same leader again must not overwrite previousLeader with the current one.
        if (newLeader != leader) {
            previousLeader = leader;
            leader = newLeader;
        }
        return 1;
    }
    case TRAFFIC_MSG_NEXT:
        next = *static_cast<TrafficPathPosition*>(argument);
        return 1;
    default:
        return 0;
    }
}

// Measures how far the car has to go to the end of a, where b is the place after a; past that end
// the result is negative. With 4 left on a current path 10 long, a car whose previous place is a
// gets 4 - 10 = -6. When nothing matches, out stays unwritten.
bool TrafficCar::positionOn(const TrafficPathPosition* a, const TrafficPathPosition* b,
                            float* out) {
    advance();
    if (same_place(a, current)) {
        *out = distance;
    } else if (same_place(a, previous)) {
        *out = distance - current.length();
    } else if (same_place(a, next)) {
        *out = distance + a->length();
    } else if (same_place(b, current)) {
        *out = distance - b->length();
    } else if (same_place(b, previous)) {
        *out = distance - current.length() - b->length();
    } else if (same_place(b, next)) {
        *out = next.length() + distance - b->length();
    } else {
        return false;
    }
    return true;
}
