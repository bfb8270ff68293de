// The tests' definitions of the car operations the network elements call
// (car_standin.h). Linked into the test binary, they take the place of the
// library's.
#include "tests/traffic/car_standin.h"

#include "traffic/traffic_messages.h"

#include <cmath>

namespace {

// The hook runs even when keep is off. Callers record before they change the car, so a hook still
// sees its old state.
void record(TrafficCar* car, int code, TrafficCar* leader = nullptr,
            const TrafficPathPosition* next = nullptr, ResourceRef* bound = nullptr) {
    CarCall call{car, code, leader, next != nullptr ? *next : TrafficPathPosition(), bound};
    if (car_standin.keep) {
        car_standin.calls.push_back(call);
    }
    if (car_standin.hook) {
        car_standin.hook(call);
    }
}

// Compares only element and index; a null position matches nothing.
bool same_position(const TrafficPathPosition* a, const TrafficPathPosition& b) {
    return a != nullptr && a->element == b.element && a->index == b.index;
}

} // namespace

int TrafficCar::message(int code, void* argument) {
    // A silent car's length and time queries are still recorded, but return 0 and leave the
    // argument unwritten.
    bool silent = car_standin.silent.count(this) != 0;
    switch (code) {
    case TRAFFIC_MSG_HALF_LENGTH: {
        record(this, code);
        // Extents 1 and 3 give a half length of 2, returned as 200 hundredths; the argument may be
        // null here.
        float half = (frontExtent + rearExtent) / 2.0f;
        if (argument != nullptr) {
            *static_cast<float*>(argument) = half;
        }
        return int(half * 100.0f);
    }
    case TRAFFIC_MSG_GO:
        record(this, code);
        moving = 1;
        return 1;
    case TRAFFIC_MSG_STOP:
        record(this, code);
        moving = 0;
        return 1;
    case TRAFFIC_MSG_STOP_UNLESS_NEXT:
        record(this, code);
        // A car with a next position keeps its moving state, and the 0 tells the caller that it
        // did not stop.
        if (next.element != nullptr) {
            return 0;
        }
        moving = 0;
        return 1;
    case TRAFFIC_MSG_NOTHING_A:
    case TRAFFIC_MSG_NOTHING_B:
        record(this, code);
        return 1;
    case TRAFFIC_MSG_LENGTH:
        record(this, code);
        // The answer goes out as a whole int, rounded up, while the time query below writes a
        // float.
        if (silent) {
            return 0;
        }
        *static_cast<int*>(argument) = int(std::ceil(frontExtent + rearExtent + gap));
        return 1;
    case TRAFFIC_MSG_TIME: {
        record(this, code);
        if (silent) {
            return 0;
        }
        // Half the maximum speed is used: distance 20, front extent 1 and speed 10 give (20 - 1 -
        // 3) / 5 = 3.2. Negative times become 0, as does a car without speed.
        float time =
            maximumSpeed > 0.0f ? (distance - frontExtent - 3.0f) / (maximumSpeed * 0.5f) : 0.0f;
        *static_cast<float*>(argument) = time > 0.0f ? time : 0.0f;
        return 1;
    }
    case TRAFFIC_MSG_NO_NEXT:
        record(this, code);
        return next.element == nullptr ? 1 : 0;
    case TRAFFIC_MSG_FORGET_LEADERS:
        record(this, code);
        leader = nullptr;
        previousLeader = nullptr;
        return 1;
    case TRAFFIC_MSG_LEADER: {
        auto* newLeader = static_cast<TrafficCar*>(argument);
        record(this, code, newLeader);
        // Naming the same leader again must not overwrite previousLeader with the current one.
        if (newLeader != leader) {
            previousLeader = leader;
            leader = newLeader;
        }
        return 1;
    }
    case TRAFFIC_MSG_NEXT: {
        auto* position = static_cast<TrafficPathPosition*>(argument);
        record(this, code, nullptr, position);
        // The position is copied, so the sender's argument need not outlive the call.
        next = *position;
        return 1;
    }
    default:
        record(this, code);
        return 0;
    }
}

bool TrafficCar::positionOn(const TrafficPathPosition* a, const TrafficPathPosition*, float* out) {
    record(this, CAR_OP_POSITION);
    // A position set by the test wins over the car's own distance, whatever element is asked
    // about.
    auto set = car_standin.positions.find(this);
    if (set != car_standin.positions.end()) {
        *out = set->second;
        return true;
    }
    // Otherwise only the car's current place is known; the second position is ignored, and a
    // failed query leaves out untouched.
    if (same_position(a, current)) {
        *out = distance;
        return true;
    }
    return false;
}

void TrafficCar::refreshObject() {
    record(this, CAR_OP_REFRESH);
}

int TrafficCar::syncObject(ResourceRef& boundObject) {
    record(this, CAR_OP_SYNC, nullptr, nullptr, &boundObject);
    return 0;
}

// Only records the call: the car's distance stays as it was.
void TrafficCar::advance() {
    record(this, CAR_OP_ADVANCE);
}
