// The car operations that the network elements call, as the library has
// them without a car model: a car answers no message, relates to no
// position, and showing, parking and the kinematic step do nothing. The
// library makes no car, so no element reaches these with one; the tests link
// operations of their own in their place (this file holds nothing else).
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
