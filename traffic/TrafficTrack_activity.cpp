/*
 * Switches a track between full per-frame movement and event-driven idling. While activate() keeps
 * renewing activeSince, step() requests paths for waiting cars; once that stops, switchOff() stops
 * the cars and hands the first one to the event heap. runEvent() then catches the idle cars up and
 * either waits again or asks the crossing for a path. Checks of scheduledCount keep a second event
 * from being added while one is pending.
 */
#include "traffic/CarContainer.h"
#include "traffic/TrafficTrack.h"
#include "traffic/traffic_car_queries.h"
#include "traffic/traffic_statistics.h"

#include <climits>
#include <cmath>

namespace {

// A track not activated for longer than this switches off.
constexpr float kActiveTimeout = 0.5f;
// An idle track's first car this close to its stop point asks for its path
// at once; a refused request asks again this much later.
constexpr float kImmediateTime = 0.01f;
constexpr float kRetryDelay = 1.0f;

void tell_road_ends(TrafficTrack* track, int code) {
    track->road->endA->message(code, nullptr);
    track->road->endB->message(code, nullptr);
}

} // namespace

// Expects the cars to be linked already. Unlike scheduleFirstCar(), it schedules without asking
// whether the first car needs a path.
void TrafficTrack::setup(float now) {
    occupied = 0;
    for (TrafficCar* car = cars.first; car != nullptr; car = car->behind) {
        occupied += traffic_car_length(car);
    }
    activeSince = now;
    // Whole metres; a path too long for the count is as good as endless.
    double whole = std::floor(double(path.totalLength));
    // The comparison comes before the cast because converting a double beyond int's range is
    // undefined. A length of 57.8 gives 57; NaN fails the comparison and gives INT_MAX.
    capacity = whole < double(INT_MAX) ? int(whole) : INT_MAX;
    float time = 0.0f;
    CarContainer* container = CarContainer::current();
    if (container != nullptr && cars.first != nullptr && scheduledCount == 0 &&
        traffic_car_time(cars.first, &time)) {
        container->scheduleEvent(time, this);
    }
}

void TrafficTrack::activate() {
    CarContainer* container = CarContainer::current();
    if (container == nullptr) {
        return;
    }
    // Renewed before the early return, so a track that is already on has its timeout pushed back
    // by each call.
    activeSince = container->clock;
    if (active) {
        return;
    }
    active = 1;
    ++traffic_active_tracks();
    tell_road_ends(this, TRAFFIC_MSG_GO);
    for (TrafficCar* car = cars.first; car != nullptr; car = car->behind) {
        car->message(TRAFFIC_MSG_GO, nullptr);
    }
    CarContainer::enlist(&container->activeTracks, &TrafficTrack::nextActive, this);
    for (TrafficCar* car = cars.first; car != nullptr; car = car->behind) {
        car->refreshObject();
    }
}

void TrafficTrack::switchOff() {
    // Must be cleared before scheduleFirstCar(), which does nothing on an active track.
    active = 0;
    if (traffic_active_tracks() > 0) {
        --traffic_active_tracks();
    }
    tell_road_ends(this, TRAFFIC_MSG_STOP);
    for (TrafficCar* car = cars.first; car != nullptr; car = car->behind) {
        car->message(TRAFFIC_MSG_STOP_UNLESS_NEXT, nullptr);
    }
    scheduleFirstCar();
    for (TrafficCar* car = cars.first; car != nullptr; car = car->behind) {
        car->refreshObject();
    }
}

void TrafficTrack::scheduleFirstCar() {
    CarContainer* container = CarContainer::current();
    TrafficCar* first = cars.first;
    float time = 0.0f;
    // The cheap conditions come first, so a car is asked for its time only when an event could
    // really be scheduled.
    if (container == nullptr || active || first == nullptr || scheduledCount != 0 ||
        !traffic_car_needs_path(first) || !traffic_car_time(first, &time)) {
        return;
    }
    container->scheduleEvent(time, this);
}

int TrafficTrack::step() {
    CarContainer* container = CarContainer::current();
    // Last activated at clock 10.0, a track still steps at 10.5 and switches off at the first step
    // after it.
    if (container == nullptr || container->clock - activeSince > kActiveTimeout) {
        switchOff();
        return 0;
    }
    requestPaths();
    return 1;
}

void TrafficTrack::requestPaths() {
    TrafficCrossing* crossing = endCrossing();
    TrafficCar* next = nullptr;
    // A request may move the car onto another track: the walk goes on from
    // the car behind it, taken first.
    for (TrafficCar* car = cars.first; car != nullptr; car = next) {
        next = car->behind;
        TrafficPathRequest request{car, 0.0f, endArm};
        // The time query fills request.time, so it must succeed before the request is sent.
        if (traffic_car_needs_path(car) && traffic_car_time(car, &request.time)) {
            crossing->message(TRAFFIC_MSG_PATH_REQUEST, &request);
        }
    }
}

void TrafficTrack::runEvent() {
    // The event that fell due is taken off first; otherwise the checks below would see it as
    // pending and schedule no successor.
    if (scheduledCount > 0) {
        --scheduledCount;
    }
    // An active track drops the event, as step() already requests paths.
    if (active) {
        return;
    }
    for (TrafficCar* car = cars.first; car != nullptr; car = car->behind) {
        car->advance();
    }
    CarContainer* container = CarContainer::current();
    TrafficCar* first = cars.first;
    float time = 0.0f;
    if (container == nullptr || first == nullptr || !traffic_car_needs_path(first) ||
        !traffic_car_time(first, &time)) {
        return;
    }
    // A first car 0.4 s away gets a new event in 0.4 s; at 0.005 s its path is requested now.
    if (time > kImmediateTime) {
        if (scheduledCount == 0) {
            container->scheduleEvent(time, this);
        }
        return;
    }
    TrafficPathRequest request{first, 0.0f, endArm};
    // The count is read after the crossing has answered, so an event added during the request is
    // not doubled.
    if (endCrossing()->message(TRAFFIC_MSG_PATH_REQUEST, &request) == 0 && scheduledCount == 0) {
        container->scheduleEvent(kRetryDelay, this);
    }
}
