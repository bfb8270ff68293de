#include "traffic/TrafficCrossing.h"

namespace {

// True when arm x lies strictly between from and to going round the arms in
// increasing order, wrapping past the highest arm when from is the larger.
bool strictly_between(int x, int from, int to) {
    if (from < to) {
        return x > from && x < to;
    }
    if (from > to) {
        return x > from || x < to;
    }
    return false;
}

// Two paths cross when exactly one end of b lies strictly between the ends of a.
bool paths_cross(const CrossingPath& a, const CrossingPath& b) {
    return strictly_between(b.fromArm, a.fromArm, a.toArm) !=
           strictly_between(b.toArm, a.fromArm, a.toArm);
}

} // namespace

void TrafficCrossing::claim(int i) {
    const CrossingPath& claimed = paths[i];
    int priority = claimed.priority;
    if (pathStates[i].claimCounter == 0) {
        for (int j = 0; j < pathCount; ++j) {
            const CrossingPath& other = paths[j];
            if (other.fromArm == claimed.fromArm || pathStates[j].blockValue >= priority) {
                continue;
            }
            if (other.toArm == claimed.toArm || paths_cross(claimed, other)) {
                pathStates[j].blockValue = priority;
            }
        }
    }
    pathStates[i].claimCounter += 5;
}

int TrafficCrossing::step() {
    for (int i = 0; i < pathCount; ++i) {
        pathStates[i].blockValue = 0;
    }
    if (activeCount < 0) {
        // Cooling: claims run out over two frames, and while they last no
        // other path may lead into their to-arms.
        bool held = false;
        for (int i = 0; i < pathCount; ++i) {
            int& counter = pathStates[i].claimCounter;
            counter = counter >= 3 ? 2 : counter == 2 ? 1 : 0;
            held = held || counter != 0;
        }
        for (int i = 0; i < pathCount; ++i) {
            if (pathStates[i].claimCounter == 0) {
                continue;
            }
            for (int j = 0; j < pathCount; ++j) {
                if (paths[j].toArm == paths[i].toArm) {
                    pathStates[j].blockValue = CROSSING_BLOCK_COOLING;
                }
            }
        }
        if (!held) {
            activeCount = 0;
            return 0;
        }
        return 1;
    }
    if (activeCount > 0) {
        // Busy: a path claimed since the last step (counter 3 or more) holds
        // for two more steps, one claimed before that for one.
        for (int i = 0; i < pathCount; ++i) {
            int counter = pathStates[i].claimCounter;
            pathStates[i].claimCounter = 0;
            if (counter >= 3) {
                claim(i);
                pathStates[i].claimCounter = 2;
            } else if (counter == 2) {
                claim(i);
                pathStates[i].claimCounter = 1;
            }
        }
        return 1;
    }
    return 0;
}
