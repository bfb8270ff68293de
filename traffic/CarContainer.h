#pragma once

#include "traffic/ElementPool.h"
#include "traffic/RecordPool.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficContact.h"
#include "traffic/TrafficCrossing.h"
#include "traffic/TrafficLightCrossing.h"
#include "traffic/TrafficPath.h"
#include "traffic/TrafficRoad.h"
#include "traffic/TrafficTrack.h"

#include "world/WorldTraffic.h"

#include "resources/ResourceRef.h"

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
class CarContainer : public WorldTrafficManager {
public:
    CarContainer();
    ~CarContainer() override;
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
    int loadNetwork(const unsigned char* data, int length) {
        return loadNetwork(static_cast<const void*>(data), length);
    }
    // The same for the ground, which knows nothing of the result.
    void loadNetwork(const uint8_t* data, uint32_t length) override;

    // Sets the clock and sets every element up: crossings (radius, path
    // states, priority threshold), light crossings (also their phases),
    // roads (twice their track count as spare value; the largest is the road
    // weight limit) and tracks (capacity, occupied length, first events).
    // Then makes the flag bytes: one per index from 0 to the largest
    // positive road flag index, byte 0 is 0 and the others 1.
    void setup(float time) override;

    // The per-frame step at the given clock time: due events (those strictly
    // before it, earliest first), then every active crossing, light crossing,
    // moving car and active track, each leaving its list when its step says
    // so; last, every car on the warning list tells its object it crashed
    // (event 1).
    void update(float time) override;

    // Binds a road or crossing object to the element a reference names:
    // "%d;%d,%d" (kind 1 road, 2 crossing, 3 light crossing; this network's
    // id; the index in the kind's pool). The cars on the element show or park
    // their objects for it. Null for any other text.
    WorldTrafficElement* attachObject(const char* reference, ResourceRef& object) override;

    // A car on a track of a crossing near p (the crossing whose centre's
    // distance from p differs least from distance), preferring the active
    // tracks when some but not all of its arms' tracks are active; null when
    // there is no crossing, it has no arms or the road makes no car.
    TrafficCar* spawnCarNear(const Vector3& p, float distance, float frontExtent,
                             float axleDistance, float rearExtent, float gap);
    // Lets a computer driver's car at *position, heading in direction with
    // velocity, join the traffic: the new car when it lies on a track and is
    // lined up with it; otherwise null, and *position becomes the point to
    // head for (one metre along the track when it lies on one but is not yet
    // lined up).
    TrafficCar* joinTraffic(Vector3* position, const Vector3& direction, const Vector3& velocity,
                            float time, ResourceRef& object, ResourceRef& carType,
                            std::uint32_t colour, float frontExtent, float axleDistance,
                            float rearExtent, float gap);
    // Removes every traffic car and parked object (their objects are queued
    // for destruction); active tracks and pending events stay.
    void deleteTraffic();

    // Obstacles: an obstacle object's contacts with the elements whose road
    // objects it overlaps, noted by the collision pass and read by the cars.
    void noteObstacleContact(WorldTrafficElement* element, ResourceRef& obstacle,
                             const Vector3& position, const Vector3& velocity,
                             float radius) override;
    void clearObstacle(ResourceRef& obstacle) override;
    // Clears the obstacles whose objects are gone.
    void purgeObstacles() override;

    // Parks a car object of the car type with the given id: it is told the
    // idle driver, moved out of the way and put under the manager's instance.
    void parkCarObject(std::uint32_t typeId, ResourceRef& object);
    // Takes a parked object of the car type into out (skipping destroyed
    // ones); false when none is left.
    bool takeParkedObject(std::uint32_t typeId, ResourceRef& out);

    // A fresh car record from the pool (its times the clock), or null.
    TrafficCar* takeCar();
    // Gives a car record back to the pool; its identifier stops resolving.
    void freeCar(TrafficCar* car);
    // Puts a car on the warning list once.
    void warn(TrafficCar* car);
    // Puts a car at the front of the moving list unless it is listed.
    void enlistMoving(TrafficCar* car);
    // Takes a car off the moving and warning lists.
    void unlist(TrafficCar* car);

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

    // The car pool; record 0 after a load or deleteTraffic is the idle
    // driver, which drives nothing and whose times stay a second ahead.
    RecordPool<TrafficCar> cars;
    TrafficCar* idleDriver = nullptr;
    TrafficCar* movingCars = listEnd<TrafficCar>();
    TrafficCar* warnings = listEnd<TrafficCar>();
    TrafficObstacle* obstacles = nullptr;
    RecordPool<TrafficObstacle> obstaclePool;
    RecordPool<TrafficContact> contactPool;
    // The parent of the parked car objects: the game instance "CarContainer".
    ResourceRef instance;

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
    struct ParkedEntry {
        std::uint32_t typeId = 0;
        ResourceRef* slot = nullptr; // null: an empty bucket
        ParkedEntry* next = nullptr;
    };

    void makeCurrent();
    // Empties the car pool and takes a new idle driver as record 0.
    void newIdleDriver();
    // Drops every car record's identifier and lets its handles go; objects
    // are told they have no driver and queued for destruction when destroy.
    void dropCars(bool destroy);
    // Tells every parked object a driver (the idle one, or none when null)
    // and, with destroy, queues it for destruction and empties the table.
    void tellParked(TrafficCar* driver, bool destroy);
    void releaseObstacle(TrafficObstacle* obstacle);
    TrafficContact* contactFor(TrafficObstacle* obstacle, MessageReceiver* element);
    void noteCrossing(TrafficCrossing* crossing, TrafficObstacle* obstacle, const Vector3& position,
                      const Vector3& velocity, float radius);
    ParkedEntry buckets[1024];
    RecordPool<ParkedEntry> parkedEntries;
    RecordPool<ResourceRef> parkedSlots;

    // Destroys every element and frees the pools and the flag bytes; the
    // active lists and the event heap, which name elements, are emptied.
    void resetNetwork();
    // Runs the events due strictly before the clock.
    void runDueEvents();
    // Removes the earliest event.
    void popEvent();
};
