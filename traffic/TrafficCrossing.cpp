#include "traffic/TrafficCrossing.h"

#include "platform/sys_memory.h"

TrafficCrossing::~TrafficCrossing() {
    sys_free(arms);
    sys_free(paths);
    sys_free(pathStates);
}

void TrafficCrossing::detachObject() {
    object.release();
}

int TrafficCrossing::kind() const {
    return TRAFFIC_KIND_CROSSING;
}
