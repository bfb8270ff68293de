#include "traffic/CarContainer.h"

#include "traffic/traffic_statistics.h"

#include "platform/sys_memory.h"

namespace {

CarContainer* current_container = nullptr;

} // namespace

CarContainer::CarContainer() {
    makeCurrent();
}

CarContainer::~CarContainer() {
    resetNetwork();
    sys_free(events);
    events = nullptr;
    eventCapacity = 0;
    if (current_container == this) {
        current_container = nullptr;
    }
}

CarContainer* CarContainer::current() {
    return current_container;
}

void CarContainer::makeCurrent() {
    current_container = this;
}

void CarContainer::resetNetwork() {
    // The tracks that go while switched on no longer count as active.
    for (TrafficTrack* t = activeTracks; t != listEnd<TrafficTrack>(); t = t->nextActive) {
        if (t->active && traffic_statistics.activeTracks > 0) {
            --traffic_statistics.activeTracks;
        }
    }
    activeTracks = listEnd<TrafficTrack>();
    activeCrossings = listEnd<TrafficCrossing>();
    activeLights = listEnd<TrafficLightCrossing>();
    eventCount = 0;
    crossings.reset(1);
    lightCrossings.reset(1);
    roads.reset(1);
    tracks.reset(1);
    sys_free(flagBytes);
    flagBytes = nullptr;
    flagByteCount = 0;
    networkId = 0;
}
