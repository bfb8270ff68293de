/*
 * Answers the messages that crossings, cars and roads' tracks exchange through message(), and
 * links arriving cars into the ordered list. An entering car is put in its place, told to go or
 * stop, given its leader and then counted in occupied; a leaving car is taken off that count. The
 * room, free length and occupancy answers read the list and the count without changing them.
 */
#include "traffic/TrafficTrack.h"

#include "traffic/TrafficCrossing.h"
#include "traffic/TrafficRoad.h"
#include "traffic/traffic_car_queries.h"

#include <cmath>

TrafficCrossing* TrafficTrack::endCrossing() const {
    return direction == 0 ? road->endB : road->endA;
}

TrafficPathPosition TrafficTrack::position() {
    TrafficPathPosition here;
    here.element = this;
    here.trackPath = &path;
    here.index = -1;
    return here;
}

int TrafficTrack::message(int code, void* argument) {
    switch (code) {
    case TRAFFIC_MSG_ACTIVE:
        return active;
    case TRAFFIC_MSG_ENTER_PLACED:
    case TRAFFIC_MSG_ENTER:
        enter(static_cast<TrafficCarArgument*>(argument)->car, code == TRAFFIC_MSG_ENTER_PLACED);
        return 1;
    case TRAFFIC_MSG_FOLLOW_LAST: {
        TrafficCar* car = static_cast<TrafficCarArgument*>(argument)->car;
        // Sets only the leader: the car is not linked into cars here. The test against car keeps
        // it from following itself.
        TrafficCar* leader = lastEntered != nullptr ? lastEntered : cars.last;
        if (leader != nullptr && leader != car) {
            car->message(TRAFFIC_MSG_LEADER, leader);
        }
        lastEntered = car;
        return 1;
    }
    case TRAFFIC_MSG_LEFT: {
        occupied -= traffic_car_length(static_cast<TrafficCarArgument*>(argument)->car);
        // The length is asked afresh rather than remembered from entry, so the two may differ;
        // without the clamp, free length could exceed capacity.
        if (occupied < 0) {
            occupied = 0;
        }
        scheduleFirstCar();
        return 1;
    }
    case TRAFFIC_MSG_ROOM: {
        float needed = *static_cast<float*>(argument);
        TrafficCar* last = cars.last;
        TrafficPathPosition here = position();
        float at = 0.0f;
        if (last == nullptr || !last->positionOn(&here, nullptr, &at)) {
            return 1;
        }
        // Distance grows towards the entry, so the last car's rear lies at its distance plus its
        // rear extent. With a path of 100, a car at 80 and a rear extent of 2.5, 17.5 remain, and
        // a need of 17 fits.
        return path.totalLength - (at + last->rearExtent) >= needed ? 1 : 0;
    }
    case TRAFFIC_MSG_FREE_LENGTH:
        *static_cast<float*>(argument) = float(capacity - occupied);
        return 1;
    case TRAFFIC_MSG_OCCUPANCY:
        // A track shorter than a metre has no capacity: it counts as free
        // while nothing occupies it and as full otherwise, never as 0 / 0.
        if (capacity > 0) {
            *static_cast<float*>(argument) = float(occupied) / float(capacity);
        } else {
            *static_cast<float*>(argument) = occupied > 0 ? 1.0f : 0.0f;
        }
        return 1;
    default:
        return 0;
    }
}

void TrafficTrack::enter(TrafficCar* car, bool placed) {
    bool linked = false;
    if (placed) {
        TrafficPathPosition here = position();
        for (TrafficCar* other = cars.first; other != nullptr; other = other->behind) {
            float at = 0.0f;
            // The list runs by rising distance, so the first car farther back marks the place.
            // With cars at 10, 30 and 50, a car at 25 goes ahead of the 30 one, which then follows
            // only the newcomer.
            if (other->positionOn(&here, nullptr, &at) && at > car->distance) {
                cars.insertAhead(car, other);
                traffic_car_follow_only(other, car);
                linked = true;
                break;
            }
        }
    }
    // Reached with no car farther back, or for a car coming in at the entry.
    if (!linked) {
        cars.append(car);
    }
    // Read after linking, so it holds for both ways in.
    bool first = car->ahead == nullptr;
    if (active) {
        car->message(TRAFFIC_MSG_GO, nullptr);
        if (!first) {
            traffic_car_follow_only(car, car->ahead);
        }
    } else {
        car->message(TRAFFIC_MSG_STOP, nullptr);
        // A first car on an idle track has no leader to wait for, so an event must bring it to its
        // stop point.
        if (first) {
            car->message(TRAFFIC_MSG_FORGET_LEADERS, nullptr);
            scheduleFirstCar();
        } else {
            car->message(TRAFFIC_MSG_LEADER, car->ahead);
        }
    }
    car->refreshObject();
    occupied += traffic_car_length(car);
}
