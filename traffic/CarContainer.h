#pragma once

#include "traffic/ElementPool.h"
#include "traffic/TrafficCrossing.h"
#include "traffic/TrafficLightCrossing.h"
#include "traffic/TrafficPath.h"
#include "traffic/TrafficRoad.h"
#include "traffic/TrafficTrack.h"

#include "platform/Vector3.h"

#include <cstdint>

// A pending event of the manager's heap: due is a clock time.
struct TrafficEvent {
    float due;
    TrafficTrack* track;
};

// The traffic manager of a city ground: it owns the road network (its element
// pools, flag bytes and road weight limit), plans routes over it and steps
// its elements once per frame: due track events, then the active crossings,
// light crossings and tracks. One container is current at a time; its
// constructor, loadNetwork, setup and update make it the current one, through
// which the network's elements reach it (its clock, active lists and event
// heap). Created and destroyed by the ground; game thread only.
class CarContainer {
public:
    CarContainer();
    ~CarContainer();
    CarContainer(const CarContainer&) = delete;
    CarContainer& operator=(const CarContainer&) = delete;

    // The current container; null once it is destroyed, until another is made current.
    static CarContainer* current();

    // Frees the loaded network and reads a new one from the bytes of a road
    // network file: the header (network id and the counts of crossings, light
    // crossings, roads and tracks), then every record in that order. A file
    // that does not fit is refused whole: a record or count running past the
    // end, a reference out of range, 0 where an element is needed or naming
    // the wrong kind, a road or track path without segments, a crossing path
    // arm not below the arm count, a range track not below the track count, a
    // non-finite float, a segment length of 0 or less, or a road's track list
    // reaching a track a second time. 1 when loaded; 0 when refused, and then
    // no element remains and the network id is 0. Bytes after the last
    // record are not read.
    int loadNetwork(const void* data, int length);

    // Sets the clock and sets every element up: crossings (radius, path
    // states, priority threshold), light crossings (also their phases),
    // roads (twice their track count as spare value; the largest is the road
    // weight limit) and tracks (capacity, occupied length, first events).
    // Then makes the flag bytes: one per index from 0 to the largest
    // positive road flag index, byte 0 is 0 and the others 1.
    void setup(float time);

    // The per-frame step at the given clock time: due events (those strictly
    // before it, earliest first), then every active crossing, light crossing
    // and track, each leaving its list when its step says so.
    void update(float time);

    // Puts {clock + delay, track} into the event heap and counts it on the
    // track. 0, or -1 when the heap cannot grow (nothing is scheduled).
    int scheduleEvent(float delay, TrafficTrack* track);

    // 1 when an element with flag index k is closed: k > 0 reads byte k, k < 0
    // the inverse of byte -k, 0 byte 0. An index beyond the flag bytes reads
    // closed when positive and open when negative, as a byte would.
    int flagClosed(int k) const;

    // Of all crossings, then all light crossings, the one whose centre's
    // distance from p differs least from distance (the first on ties); null
    // when the network has none.
    TrafficCrossing* findNearestCrossing(const Vector3& p, float distance) const;

    // A way over the network from the start point s to the goal point g, as a
    // new path (the caller deletes it) stored from the goal (distance 0) back
    // to s, or null when there is none. onStartCrossing and onGoalCrossing 0
    // put the point on the road nearest to it at its nearest crossing, which
    // the route then takes whole; 1 ends the route at the crossing itself.
    TrafficPath* route(const Vector3& s, const Vector3& g, int onStartCrossing, int onGoalCrossing);
    // The direction in which to leave s for g: the direction of
    // route(s, g, 1, 1) at its far end, along increasing distance (so against
    // the direction of travel); (0, 0, 0) without a route.
    Vector3 startDirection(const Vector3& s, const Vector3& g);

    std::uint32_t networkId = 0;
    ElementPool<TrafficCrossing> crossings;
    ElementPool<TrafficLightCrossing> lightCrossings;
    ElementPool<TrafficRoad> roads;
    ElementPool<TrafficTrack> tracks;
    float clock = 0.0f;
    unsigned char* flagBytes = nullptr;
    int flagByteCount = 0;
    // The largest road spare value (twice the road's track count).
    float roadWeightLimit = 0.0f;

    // The active lists: records linked through their own link field, the
    // last one linking to listEnd() and an unlisted one's link null.
    TrafficTrack* activeTracks = listEnd<TrafficTrack>();
    TrafficCrossing* activeCrossings = listEnd<TrafficCrossing>();
    TrafficLightCrossing* activeLights = listEnd<TrafficLightCrossing>();
    // The event heap: the earliest due time at 0, each entry due no earlier
    // than its parent.
    TrafficEvent* events = nullptr;
    int eventCount = 0;
    int eventCapacity = 0;

    // The end mark of the active lists: the container's own address, never
    // a record.
    template <typename T>
    T* listEnd() const {
        return reinterpret_cast<T*>(const_cast<CarContainer*>(this));
    }
    // Puts record at the front of the active list at head (linked through
    // link) unless it is listed.
    template <typename T>
    static void enlist(T** head, T* T::*link, T* record) {
        if (record->*link == nullptr) {
            record->*link = *head;
            *head = record;
        }
    }

    // At most this many flag bytes are kept: every index beyond reads as its
    // byte would, so a larger index in a file costs no memory.
    static constexpr int kMaxFlagBytes = 65536;

    // The heap grows by this many entries at a time.
    static constexpr int kEventGrowth = 1024;

private:
    void makeCurrent();
    // Destroys every element and frees the pools and the flag bytes; the
    // active lists and the event heap, which name elements, are emptied.
    void resetNetwork();
    // Runs the events due strictly before the clock.
    void runDueEvents();
    // Removes the earliest event.
    void popEvent();
};
