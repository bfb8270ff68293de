/*
 * Readies the network for a start time: crossings and lights first, then road weights, then
 * tracks. Last comes the flag table, sized from the highest flag index seen on the roads. The flag
 * query reads that table and copes with its absence, because a failed allocation leaves a count of
 * 0.
 */
#include "traffic/CarContainer.h"

#include "platform/sys_memory.h"

void CarContainer::setup(float time) {
    makeCurrent();
    clock = time;
    for (int i = 0; i < crossings.size(); ++i) {
        crossings.at(i)->setup();
    }
    for (int i = 0; i < lightCrossings.size(); ++i) {
        TrafficLightCrossing* light = lightCrossings.at(i);
        light->setup();
        light->setupLamps(time);
    }
    roadWeightLimit = 0.0f;
    int largestFlag = 0;
    for (int i = 0; i < roads.size(); ++i) {
        TrafficRoad* road = roads.at(i);
        float spare = float(2 * road->trackCount());
        road->path.setSpareValue(spare);
        if (spare > roadWeightLimit) {
            roadWeightLimit = spare;
        }
        if (road->flagIndex > largestFlag) {
            largestFlag = road->flagIndex;
        }
    }
    for (int i = 0; i < tracks.size(); ++i) {
        tracks.at(i)->setup(time);
    }

    sys_free(flagBytes);
    // A highest index of 5 needs 6 bytes, as entry 0 exists too.
    flagByteCount = largestFlag < kMaxFlagBytes ? largestFlag + 1 : kMaxFlagBytes;
    flagBytes = static_cast<unsigned char*>(sys_alloc(flagByteCount));
    if (flagBytes == nullptr) {
        flagByteCount = 0;
        return;
    }
    flagBytes[0] = 0;
    for (int k = 1; k < flagByteCount; ++k) {
        flagBytes[k] = 1;
    }
}

// A negative k asks for the opposite of flag -k: with byte 3 set, 3 gives 1 and -3 gives 0.
// Nonzero indices beyond the table answer as if their byte were set. Widening first lets the
// smallest int be negated.
int CarContainer::flagClosed(int k) const {
    long long index = k < 0 ? -(long long)k : k;
    if (index >= flagByteCount) {
        return k > 0 ? 1 : 0;
    }
    bool set = flagBytes[index] != 0;
    return (k < 0 ? !set : set) ? 1 : 0;
}
