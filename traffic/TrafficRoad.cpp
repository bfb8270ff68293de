#include "traffic/TrafficRoad.h"

void TrafficRoad::detachObject() {
    object.release();
}

int TrafficRoad::kind() const {
    return TRAFFIC_KIND_ROAD;
}
