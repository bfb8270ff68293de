/*
 * Chooses a way through the crossing for one waiting car, differently for each state of the
 * crossing. A busy crossing scores the open paths, draws among the better ones, claims the winner
 * and sends the car through. A cooling one draws evenly among the paths with room, and an idle one
 * takes the least occupied target track; both then put the car straight onto that track without a
 * claim. The scores in pathStates are valid only within one call.
 */
#include "traffic/TrafficCrossing.h"
#include "traffic/TrafficTrack.h"
#include "traffic/traffic_car_queries.h"

#include <cstdlib>

namespace {

// A car further than this from its stop point gets no path from a busy crossing.
constexpr float kLongestWait = 5.2f;
// Below this time to its stop point a car may take paths of any priority.
constexpr float kAtStop = 0.1f;

// The half length (11) and the room the car needs on its target track.
float car_half_length(TrafficCar* car) {
    float half = 0.0f;
    car->message(TRAFFIC_MSG_HALF_LENGTH, &half);
    return half;
}

bool track_has_room(TrafficTrack* track, float needed) {
    return track->message(TRAFFIC_MSG_ROOM, &needed) != 0;
}

} // namespace

int TrafficCrossing::choosePathBusy(const TrafficPathRequest& request) {
    // A car this far off is turned away before it can claim or block anything.
    if (request.time > kLongestWait) {
        return 0;
    }
    TrafficCar* car = request.car;
    float half = car_half_length(car);
    float needed = 2.0f * half;
    int minimumPriority = request.time >= kAtStop ? priorityThreshold : 0;
    int behaviourFlag = car->behaviour == 1 ? 1 : 0;
    int candidates = 0;
    int scored[3] = {0, 0, 0};
    for (int i = 0; i < pathCount; ++i) {
        CrossingPathState& state = pathStates[i];
        // Paths passed over keep -1, which the draw below uses to skip them.
        state.score = -1;
        if (state.blockValue != 0 || paths[i].priority < minimumPriority ||
            !openFrom(i, request.arm)) {
            continue;
        }
        TrafficTrack* track = target(i);
        float free = 0.0f;
        track->message(TRAFFIC_MSG_FREE_LENGTH, &free);
        // Free length above half the car makes a path a candidate, and room for the whole car
        // earns it a point. A half length of 2.25 needs more than 2.25 here and asks for 4.5
        // there.
        if (!(free > half)) {
            // The mark lasts until step() resets the block values, so later requests before then
            // skip this path at once.
            state.blockValue = CROSSING_BLOCK_NO_ROOM;
            continue;
        }
        // Scores run from 0 to 2. The second point goes to active tracks for a car of behaviour 1
        // and to idle tracks for the others.
        state.score = (track_has_room(track, needed) ? 1 : 0) +
                      (track->message(TRAFFIC_MSG_ACTIVE, nullptr) == behaviourFlag ? 1 : 0);
        ++scored[state.score];
        ++candidates;
    }
    if (candidates == 0) {
        // Claims of the paths that could have been taken, so that the paths
        // blocking them yield next time.
        for (int i = 0; i < pathCount; ++i) {
            // The path must outrank its block by more than 5: against a block of 20, priority 26
            // claims and 25 does not.
            if (paths[i].fromArm == request.arm && paths[i].priority >= minimumPriority &&
                pathStates[i].blockValue + 5 < paths[i].priority) {
                claim(i);
            }
        }
        return 0;
    }
    // The best score that not every candidate has narrows the draw.
    int tier = -1;
    // With five candidates, three scoring 2 and two scoring 0, the draw is among the three. If all
    // five score alike, no tier is set and all take part.
    if (scored[2] > 0 && scored[2] < candidates) {
        tier = 2;
    } else if (scored[1] > 0 && scored[1] < candidates) {
        tier = 1;
    }
    int pick = std::rand() % (tier < 0 ? candidates : scored[tier]);
    int chosen = -1;
    for (int i = 0; i < pathCount && chosen < 0; ++i) {
        int score = pathStates[i].score;
        // The count goes down only on eligible paths, so a pick of 2 lands on the third of them.
        if (score >= 0 && (tier < 0 || score == tier) && pick-- == 0) {
            chosen = i;
        }
    }
    claim(chosen);
    TrafficPathPosition next;
    next.element = this;
    next.segment = &paths[chosen].segment;
    next.index = chosen;
    // The next element is set before the go, so the car does not start without its way through.
    car->message(TRAFFIC_MSG_NEXT, &next);
    car->message(TRAFFIC_MSG_GO, nullptr);
    return 1;
}

// No claim is made, which lets the old ones run out so that the crossing can become idle.
int TrafficCrossing::choosePathCooling(const TrafficPathRequest& request) {
    TrafficCar* car = request.car;
    float needed = 2.0f * car_half_length(car);
    int candidates = 0;
    for (int i = 0; i < pathCount; ++i) {
        bool fits = pathStates[i].blockValue == 0 && openFrom(i, request.arm) &&
                    track_has_room(target(i), needed);
        pathStates[i].score = fits ? 1 : -1;
        candidates += fits ? 1 : 0;
    }
    if (candidates == 0) {
        return 0;
    }
    int pick = (std::rand() & 0x7fff) % candidates;
    for (int i = 0; i < pathCount; ++i) {
        if (pathStates[i].score > 0 && pick-- == 0) {
            moveOnto(car, target(i));
            return 1;
        }
    }
    return 0;
}

int TrafficCrossing::choosePathIdle(const TrafficPathRequest& request) {
    TrafficCar* car = request.car;
    float needed = 2.0f * car_half_length(car);
    TrafficTrack* best = nullptr;
    float lowest = 0.0f;
    for (int i = 0; i < pathCount; ++i) {
        if (!openFrom(i, request.arm)) {
            continue;
        }
        TrafficTrack* track = target(i);
        if (!track_has_room(track, needed)) {
            continue;
        }
        float occupancy = 0.0f;
        track->message(TRAFFIC_MSG_OCCUPANCY, &occupancy);
        // The first track with room is taken as it is, since lowest starts at 0. Later ones must
        // be strictly lower, so a tie stays with the earlier path.
        if (best == nullptr || occupancy < lowest) {
            best = track;
            lowest = occupancy;
        }
    }
    if (best == nullptr) {
        return 0;
    }
    moveOnto(car, best);
    return 1;
}
