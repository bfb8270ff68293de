#include "traffic/TrafficCar.h"
#include "traffic/TrafficPath.h"

float TrafficPathPosition::length() const {
    if (index < 0) {
        return trackPath != nullptr ? trackPath->totalLength : 0.0f;
    }
    return segment != nullptr ? segment->length : 0.0f;
}
