// The car operations that the network elements call, while the car model
// itself is not built: a car answers no message, relates to no position, and
// showing, parking and the kinematic step do nothing. Nothing in the library
// makes a car yet, so no element ever reaches these with one.
#include "traffic/TrafficCar.h"

int TrafficCar::message(int, void*) {
    return 0;
}

bool TrafficCar::positionOn(const TrafficPathPosition*, const TrafficPathPosition*, float*) {
    return false;
}

void TrafficCar::refreshObject() {}

int TrafficCar::syncObject(ResourceRef&) {
    return 0;
}

void TrafficCar::advance() {}
