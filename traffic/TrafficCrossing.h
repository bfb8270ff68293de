#pragma once

#include "traffic/MessageReceiver.h"
#include "traffic/ObjectBinding.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficSegment.h"

#include "resources/ResourceRef.h"

#include "platform/Vector3.h"

#include <cstdint>

class TrafficTrack;
struct TrafficPathRequest;

// A track's end at a crossing. end 0: the track starts here (its entry point
// lies at the crossing); 1: it ends here (its stop point does).
struct CrossingArm {
    TrafficTrack* track;
    std::uint8_t end;
};

// A way through a crossing from one arm to another, its single segment
// stored from the to-arm back to the from-arm.
struct CrossingPath {
    std::uint8_t fromArm;
    std::uint8_t toArm;
    std::uint16_t priority;
    int flagIndex; // positive: closed
    TrafficSegment segment;
};

// Block values other than a conflicting claim's priority. Any non-zero
// block value keeps a path from being chosen.
enum CrossingBlock {
    CROSSING_BLOCK_NO_ROOM = 1001,  // the target track has too little free length
    CROSSING_BLOCK_COOLING = 1002,  // a cooling crossing still holds a path into the arm
    CROSSING_BLOCK_ALL_STOP = 1003, // every lamp shows stop
    CROSSING_BLOCK_RED = 1004,      // its from-arm's lamp shows stop, or it is closed
};

// The per-path state of a crossing: claims and what blocks it. The score is
// scratch of one path choice.
struct CrossingPathState {
    int claimCounter;
    int blockValue;
    int score;
};

// A junction of roads: its arms (the tracks that start or end there), the
// paths between them and the cars inside. The route planner keeps its best
// cost in routeCost (-1.0: none) during a search. Owns its arm, path and
// path-state arrays; owned by the traffic manager's crossing pool (or, as a
// light crossing, by the light-crossing pool).
//
// Its active count is positive while tracks at it are active (busy: cars
// get paths through it one claim at a time), negative while it cools down
// after the last went idle, and 0 when idle; cooling and idle crossings move
// waiting cars straight onto their next track. A listed crossing is stepped
// every frame: its block values start from 0 and the claims that cars keep
// renewing block the conflicting paths again.
class TrafficCrossing : public MessageReceiver, public ObjectBinding {
public:
    ~TrafficCrossing() override;

    // Messages (traffic_messages.h): 35 to 38, 45, 47, 49, 55 and 56.
    int message(int code, void* argument) override;
    // A path for the car of a request at a busy crossing: 1 when it got one
    // (its next element and go), 0 when refused.
    int choosePathBusy(const TrafficPathRequest& request);
    // The same at a cooling or an idle crossing, which move the car straight
    // onto the chosen path's target track.
    int choosePathCooling(const TrafficPathRequest& request);
    int choosePathIdle(const TrafficPathRequest& request);
    // Puts the crossing at the front of the manager's active list unless it
    // is listed.
    virtual void enlist();

    void detachObject() override;
    int kind() const override;

    // The setup after loading: the radius, zeroed path states and the
    // priority threshold.
    void setup();
    // The per-frame step of a listed crossing; 0 when it leaves the list.
    int step();
    // Claims path i: when no claim holds it, blocks every path into its
    // to-arm and every path crossing it whose block value is below its
    // priority (paths from its own from-arm excepted); its counter grows by 5.
    void claim(int i);
    // Answers every path request with 0 for the next seconds. The cars
    // inside and those on incoming tracks that have their way through leave
    // the network: a car of a car type parks its object; another hands its
    // object to a car spawned about 100 m off.
    void halt(float seconds);

    TrafficCarList cars;
    CrossingArm* arms = nullptr;
    int armCount = 0;
    CrossingPath* paths = nullptr;
    int pathCount = 0;
    Vector3 centre{};
    std::uint32_t unreadValue = 0; // stored with the crossing; nothing reads it
    float radius = 0.0f;
    int activeCount = 0;
    float routeCost = -1.0f;
    float haltedUntil = -1.0f;
    ResourceRef object;
    TrafficCrossing* nextActive = nullptr;   // null when not listed
    CrossingPathState* pathStates = nullptr; // one per path, made by the loader
    int priorityThreshold = 0;

protected:
    // Moves the car of a request straight onto track, skipping the crossing.
    static void moveOnto(TrafficCar* car, TrafficTrack* track);
    // The track at path i's to-arm.
    TrafficTrack* target(int i) const;
    // 1 when path i is examined for a request from arm: it leaves from the
    // arm and its flag index reads open.
    bool openFrom(int i, int arm) const;
};
