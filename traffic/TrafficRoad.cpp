/*
 * Activates or counts the road's tracks by walking their chain from firstTrack; releasing the
 * bound object leaves that chain as it is.
 */
#include "traffic/TrafficRoad.h"

#include "traffic/TrafficTrack.h"

void TrafficRoad::detachObject() {
    object.release();
}

void TrafficRoad::refresh() {
    for (TrafficTrack* t = firstTrack; t != nullptr; t = t->nextTrack) {
        t->activate();
    }
}

int TrafficRoad::kind() const {
    return TRAFFIC_KIND_ROAD;
}

int TrafficRoad::trackCount() const {
    int n = 0;
    for (const TrafficTrack* t = firstTrack; t != nullptr; t = t->nextTrack) {
        ++n;
    }
    return n;
}
