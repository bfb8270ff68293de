#include "traffic/TrafficLightCrossing.h"

#include "platform/sys_memory.h"

TrafficLightCrossing::~TrafficLightCrossing() {
    sys_free(armPhases);
}

int TrafficLightCrossing::kind() const {
    return TRAFFIC_KIND_LIGHT_CROSSING;
}
