/*
 * Runs the lamps as a cycle of a green phase, an all-stop and the next phase. setupLamps must run
 * before the first lampStep, which compares the arms' phases with currentPhase. lampStep times
 * both states from lastChange, then writes the outcome into the block values of the paths. Lamp
 * objects reach a crossing by its token and read the same data through faceLamp.
 */
#include "traffic/TrafficLightCrossing.h"

#include "traffic/CarContainer.h"
#include "traffic/TrafficTrack.h"
#include "traffic/traffic_messages.h"

#include "world/GameWorld.h"
#include "world/world_events.h"

#include "platform/sys_memory.h"
#include "platform/sys_token.h"

namespace {

constexpr float kAllStopTime = 4.0f;
// Both phase loads start from this, so that empty arms still weigh.
constexpr float kBaseLoad = 0.1f;
// A green phase lasts longer than this times its load over the red load.
constexpr float kGreenFactor = 7.0f;

} // namespace

TrafficLightCrossing::~TrafficLightCrossing() {
    sys_token_drop(this);
    sys_free(armPhases);
}

int TrafficLightCrossing::kind() const {
    return TRAFFIC_KIND_LIGHT_CROSSING;
}

void TrafficLightCrossing::enlist() {
    if (CarContainer* container = CarContainer::current()) {
        CarContainer::enlist(&container->activeLights, &TrafficLightCrossing::nextActiveLight,
                             this);
    }
}

void TrafficLightCrossing::setupLamps(float now) {
    priorityThreshold = 0;
    lastChange = now;
    allStopLeft = 0.0f;
    currentPhase = 0;
    // A crossing without arms has the one phase 0.
    int phase = 0;
    // An incoming arm is compared only with the last road taken, so the arms of a road must lie
    // together to share a phase. In and out arms of road A, then those of B, give 0, -1, 1, -1 and
    // phaseCount 2.
    const TrafficRoad* road = armCount > 0 ? arms[0].track->road : nullptr;
    for (int a = 0; a < armCount; ++a) {
        const CrossingArm& arm = arms[a];
        if (arm.end == 0) {
            armPhases[a] = -1;
            continue;
        }
        if (arm.track->road != road) {
            ++phase;
            road = arm.track->road;
        }
        armPhases[a] = phase;
    }
    phaseCount = phase + 1;
}

void TrafficLightCrossing::changeLamps() {
    world_game.sendTextEvent(object, nullptr, WORLD_EVENT_COMMAND, "change_lamp", nullptr);
}

int TrafficLightCrossing::lampStep() {
    step();
    // A negative count runs out step by step: -2 becomes -1 and returns 1, the next call reaches 0
    // and returns 0. Lamps and path blocks are not touched meanwhile.
    if (activeCount < 0) {
        ++activeCount;
    }
    if (activeCount <= 0) {
        return activeCount != 0 ? 1 : 0;
    }
    float now = CarContainer::current()->clock;
    // During an all-stop lastChange is the time of the previous step, so only the time since then
    // is taken off. At its end lastChange already marks the start of the new green.
    if (allStopLeft > 0.0f) {
        allStopLeft -= now - lastChange;
        lastChange = now;
        if (allStopLeft <= 0.0f) {
            allStopLeft = 0.0f;
            currentPhase = phaseCount > 0 ? (currentPhase + 1) % phaseCount : 0;
            changeLamps();
        }
    } else {
        float green = kBaseLoad;
        float red = kBaseLoad;
        int greenArms = 0;
        int redArms = 0;
        for (int a = 0; a < armCount; ++a) {
            float ratio = 0.0f;
            if (arms[a].track->message(TRAFFIC_MSG_OCCUPANCY, &ratio) == 0) {
                continue;
            }
            if (armPhases[a] == currentPhase) {
                green += ratio;
                ++greenArms;
            } else {
                red += ratio;
                ++redArms;
            }
        }
        // The sums become means, base load included. One green arm at 0.5 gives 0.6, red arms at
        // 0.3 and 0.6 give 1.0 / 2 = 0.5, so the change comes after 7 * 0.6 / 0.5 = 8.4 seconds.
        if (greenArms > 1) {
            green /= float(greenArms);
        }
        if (redArms > 1) {
            red /= float(redArms);
        }
        if (kGreenFactor * green / red + lastChange < now) {
            lastChange = now;
            allStopLeft = kAllStopTime;
            changeLamps();
        }
    }
    // Comes after the state change, so an all-stop begun in this step blocks the paths at once. A
    // path that is neither stopped nor red keeps the value it has after step().
    for (int i = 0; i < pathCount; ++i) {
        int& block = pathStates[i].blockValue;
        if (allStopLeft > 0.0f) {
            block = CROSSING_BLOCK_ALL_STOP;
        } else if (armPhases[paths[i].fromArm] != currentPhase ||
                   CarContainer::current()->flagClosed(paths[i].flagIndex) != 0) {
            block = CROSSING_BLOCK_RED;
        }
    }
    return 1;
}

bool TrafficLightCrossing::lamp(int index, TrafficLamp* out) const {
    if (index < 0 || index >= armCount) {
        return false;
    }
    const TrafficTrack* track = arms[index].track;
    out->kind = arms[index].end;
    out->point = track->path.pointAt(0.0f);
    out->direction = track->path.directionAt(0.0f);
    out->phase = armPhases[index];
    return true;
}

bool TrafficLightCrossing::faceLamp(int index, WorldTrafficLamp* out) const {
    TrafficLamp lamp;
    // The local variable hides the method of the same name, hence this->.
    if (!this->lamp(index, &lamp)) {
        return false;
    }
    out->kind = lamp.kind;
    out->start = lamp.point;
    out->direction = lamp.direction;
    out->phase = lamp.phase;
    return true;
}

int TrafficLightCrossing::token() {
    return sys_token_of(this, TOKEN_LIGHT_CROSSING);
}

TrafficLightCrossing* TrafficLightCrossing::fromToken(int token) {
    return static_cast<TrafficLightCrossing*>(sys_token_get(token, TOKEN_LIGHT_CROSSING));
}
