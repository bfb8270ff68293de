#pragma once

#include "traffic/TrafficCrossing.h"

#include "platform/Vector3.h"

// One lamp of a light crossing, as the lamp objects show it: the arm's end
// byte (1: an incoming arm, which has a lamp), the point and direction of its
// track's path at distance 0 and its phase (-1 for an outgoing arm).
struct TrafficLamp {
    int kind;
    Vector3 point;
    Vector3 direction;
    int phase;
};

// A crossing whose incoming arms are grouped into phases that turn green in
// turn, with a 4-second all-stop between phases. The more the red arms are
// loaded against the green ones, the sooner a change comes. Each change is
// told to the bound object as the text command "change_lamp". While its
// active count is not positive the lamps stand still. Owns its arm-phase
// array (made by the loader); owned by the traffic manager's light-crossing
// pool.
class TrafficLightCrossing : public TrafficCrossing {
public:
    ~TrafficLightCrossing() override;

    int kind() const override;
    // Puts the crossing at the front of the manager's active light-crossing
    // list unless it is listed.
    void enlist() override;

    // After the common crossing setup: priority threshold 0, the last change
    // now, and the phases: arms in order, an outgoing arm -1, an incoming arm
    // the phase of the road before it or, of another road, the next phase.
    void setupLamps(float now);
    // The per-frame step of a listed light crossing; 0 when it leaves the list.
    int lampStep();

    // The lamp of arm index (0 <= index < lampCount()) into *out; false for
    // any other index.
    bool lamp(int index, TrafficLamp* out) const;
    int lampCount() const { return armCount; }

    // The lamps as the world's lamp objects see them.
    int facePhase() const override { return currentPhase; }
    float faceAllStop() const override { return allStopLeft; }
    int faceLampCount() const override { return armCount; }
    bool faceLamp(int index, WorldTrafficLamp* out) const override;

    // The number that names the crossing in the text of a lamp object; it
    // stops resolving when the crossing is destroyed.
    int token();
    // The light crossing a token names, or null when it names none (any more).
    static TrafficLightCrossing* fromToken(int token);

    TrafficLightCrossing* nextActiveLight = nullptr; // null when not listed
    float allStopLeft = 0.0f;                        // seconds; 0: no all-stop
    int currentPhase = 0;
    float lastChange = 0.0f;
    int* armPhases = nullptr; // one per arm; -1 for an outgoing arm
    int phaseCount = 0;

private:
    void changeLamps();
};
