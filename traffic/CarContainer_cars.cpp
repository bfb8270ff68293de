// The car pool, the idle driver, the moving and warning lists, spawning near
// a point and deleting the traffic.
#include "traffic/CarContainer.h"
#include "traffic/TrafficRoad.h"
#include "traffic/traffic_car_object.h"
#include "traffic/traffic_statistics.h"

#include "world/GameWorld.h"

#include "platform/sys_token.h"

#include <cstdlib>

namespace {

// The idle driver stands here, off every road.
constexpr float kIdleHeight = -10000.0f;

} // namespace

// The three times start at the clock so that a fresh record owes no step for time before it was
// taken.
TrafficCar* CarContainer::takeCar() {
    TrafficCar* car = cars.take();
    if (car != nullptr) {
        car->updateTime = clock;
        car->placementTime = clock;
        car->objectTime = clock;
    }
    return car;
}

void CarContainer::freeCar(TrafficCar* car) {
    // The identifier goes first, then the list links, and the record returns to the pool last,
    // when nothing in the container's lists points at it. The pooled mark lets dropCars, which
    // walks used records by index, pass over returned ones.
    sys_token_drop(car);
    unlist(car);
    car->pooled = 1;
    cars.give(car);
}

void CarContainer::unlist(TrafficCar* car) {
    // The walk holds the address of the link that leads to the car, so the head and a middle
    // record come off in the same way. A car that is not listed just runs the walk to the end
    // mark.
    for (TrafficCar** at = &movingCars; *at != listEnd<TrafficCar>(); at = &(*at)->nextMoving) {
        if (*at == car) {
            *at = car->nextMoving;
            break;
        }
    }
    // A null link means unlisted. Without this reset, enlistMoving would take the car for listed
    // and not add it again.
    car->nextMoving = nullptr;
    for (TrafficCar** at = &warnings; *at != listEnd<TrafficCar>(); at = &(*at)->nextWarning) {
        if (*at == car) {
            *at = car->nextWarning;
            break;
        }
    }
    car->nextWarning = nullptr;
}

void CarContainer::warn(TrafficCar* car) {
    // The last car on the list links to the end mark, not to null, so this test recognises it as
    // listed too.
    if (car->nextWarning == nullptr) {
        car->nextWarning = warnings;
        warnings = car;
    }
}

void CarContainer::enlistMoving(TrafficCar* car) {
    enlist(&movingCars, &TrafficCar::nextMoving, car);
}

void CarContainer::newIdleDriver() {
    // Emptying the pool makes the old list heads meaningless, so both go back to the end mark.
    // Where cars exist, dropCars has to run first, because it lets go of their identifiers and
    // handles.
    cars.empty();
    movingCars = listEnd<TrafficCar>();
    warnings = listEnd<TrafficCar>();
    idleDriver = cars.take();
    if (idleDriver == nullptr) {
        return;
    }
    idleDriver->frontPoint = {0.0f, kIdleHeight, 0.0f};
    idleDriver->updateTime = clock + 1.0f;
    idleDriver->placementTime = clock + 1.0f;
    idleDriver->objectTime = clock + 1.0f;
}

void CarContainer::dropCars(bool destroy) {
    for (int i = 0; i < cars.usedCount(); ++i) {
        TrafficCar* car = cars.at(i);
        sys_token_drop(car);
        if (destroy && car != idleDriver && car->pooled == 0) {
            car->objectTime = clock + 1.0f;
            if (car->object.getResource() != nullptr) {
                traffic_tell_driver(car->object, nullptr);
                world_game.queueDestroy(car->object);
            }
        }
        // The counters must be settled before the handle is released below, since the shown count
        // depends on the object still being bound. The tests against 0 keep a counter from going
        // negative.
        if (car->pooled == 0 && car->moving != 0 && traffic_moving_cars() > 0) {
            --traffic_moving_cars();
        }
        if (car->pooled == 0 && car->object.getResource() != nullptr && traffic_shown_cars() > 0) {
            --traffic_shown_cars();
        }
        car->object.release();
        car->carType.release();
        car->nextMoving = nullptr;
        car->nextWarning = nullptr;
        car->list = nullptr;
    }
}

TrafficCar* CarContainer::spawnCarNear(const Vector3& p, float distance, float frontExtent,
                                       float axleDistance, float rearExtent, float gap) {
    makeCurrent();
    TrafficCrossing* crossing = findNearestCrossing(p, distance);
    if (crossing == nullptr || crossing->armCount == 0) {
        return nullptr;
    }
    int active = 0;
    for (int a = 0; a < crossing->armCount; ++a) {
        active += crossing->arms[a].track->active != 0 ? 1 : 0;
    }
    TrafficTrack* track = nullptr;
    if (active > 0 && active < crossing->armCount) {
        int pick = (std::rand() & 0x7fff) % active;
        for (int a = 0; a < crossing->armCount; ++a) {
            // The pick counts down on active arms alone, as the left test fails first for the
            // others. With arms 1 and 3 of four active and a pick of 1, arm 1 lowers it to 0 and
            // arm 3 is taken.
            if (crossing->arms[a].track->active != 0 && pick-- == 0) {
                track = crossing->arms[a].track;
                break;
            }
        }
    } else {
        track = crossing->arms[(std::rand() & 0x7fff) % crossing->armCount].track;
    }
    return track->road->spawnCar(frontExtent, axleDistance, rearExtent, gap);
}

void CarContainer::deleteTraffic() {
    makeCurrent();
    dropCars(true);
    // The element lists and lastEntered point into the car pool, so they are cleared before
    // newIdleDriver empties and reuses it.
    for (int i = 0; i < crossings.size(); ++i) {
        crossings.at(i)->cars = TrafficCarList();
    }
    for (int i = 0; i < lightCrossings.size(); ++i) {
        lightCrossings.at(i)->cars = TrafficCarList();
    }
    for (int i = 0; i < tracks.size(); ++i) {
        TrafficTrack* track = tracks.at(i);
        track->cars = TrafficCarList();
        track->lastEntered = nullptr;
        track->occupied = 0;
    }
    newIdleDriver();
    tellParked(nullptr, true);
}
