#pragma once

#include "resources/ResourceRef.h"

#include "platform/Vector3.h"

#include <cstdint>

class MessageReceiver;
class TrafficCar;
class TrafficPath;
struct TrafficSegment;

// The cars on one track or inside one crossing, from the one nearest the
// stop point (first) to the one nearest the entry (last). Cars link through
// their own ahead and behind fields and point back at the list they are on.
struct TrafficCarList {
    TrafficCar* first = nullptr;
    TrafficCar* last = nullptr;

    // Links car in at the entry end.
    void append(TrafficCar* car);
    // Links car in directly ahead of (nearer the stop point than) behind.
    void insertAhead(TrafficCar* car, TrafficCar* behind);
    // Unlinks car, which must be on this list; its ahead, behind and list
    // become null.
    void remove(TrafficCar* car);
};

// Where a car is: an element (a track or a crossing), the path it drives on
// there (a track's whole path, or the one segment of a crossing path) and the
// path index (-1 on a track, the crossing path's index on a crossing). An
// empty position has no element.
struct TrafficPathPosition {
    MessageReceiver* element = nullptr;
    union {
        const TrafficPath* trackPath = nullptr; // index < 0
        const TrafficSegment* segment;          // index >= 0
    };
    int index = -1;

    // The length of the path: the track path's total length, or the segment's.
    float length() const;
    // The point at distance d moved by offset along the horizontal side vector.
    Vector3 pointAt(float d, float offset) const;
    // The unit direction at d, along increasing distance (against travel).
    Vector3 directionAt(float d) const;
    // The road height under (x, z); false when the path does not accept it.
    bool heightAt(float x, float z, float* height) const;
};

// A traffic car: a light record driving along tracks and crossing paths by a
// remaining distance on its current path, a speed and a leader to follow.
// While its road is in view it steers a car game object. Records live in the
// traffic manager's car pool; game thread only.
class TrafficCar {
public:
    // The car's answers to the element messages (traffic_messages.h: 11, 36
    // to 44, 50, 51); other codes answer 0.
    int message(int code, void* argument);
    // The car's remaining distance measured on position a (and, when b is
    // given, relative to b), after bringing the car up to date; false when
    // neither position relates to the car's own.
    bool positionOn(const TrafficPathPosition* a, const TrafficPathPosition* b, float* distance);
    // Shows or parks the car's game object for the bound object of its
    // current track's road.
    void refreshObject();
    // Shows or parks the car's game object for boundObject (a road's or a
    // crossing's game object); 1 when the car then has an object.
    int syncObject(ResourceRef& boundObject);
    // The kinematic step up to the traffic manager's clock.
    void advance();

    // The per-frame step of a car on the manager's moving list: path
    // requests and claims at the crossing ahead, then the object is driven.
    // False when the car has stopped (it then leaves the list).
    bool step();
    // Brings the car up to date, places it and steers its game object (when
    // it has one) by text commands; at most once per manager clock time.
    void driveObject();
    // Places the front point on the current path and lets the rear point
    // follow it, dt seconds after the last placement.
    void place(float dt);
    // Hands the car's object to the manager's parking pool of its car type.
    void parkObject();
    // Takes the car off the network and gives the record back to the pool;
    // its object is let go without parking it. Nothing for a car off the
    // network.
    void retire();

    // The number that names the car to scripts, car objects and computer
    // drivers; it stops resolving when the record is retired or emptied.
    int identifier();
    // The car an identifier names, or null.
    static TrafficCar* fromIdentifier(int identifier);

    TrafficCar* ahead = nullptr; // nearer the stop point
    TrafficCar* behind = nullptr;
    TrafficCarList* list = nullptr; // null off the network
    TrafficCar* nextWarning = nullptr;
    float frontExtent = 0.0f; // reference point (front axle) to front bumper
    float axleDistance = 0.0f;
    float rearExtent = 0.0f; // reference point to rear bumper
    float gap = 0.0f;        // kept to the car ahead at low speed
    float halfWidth = 1.0f;
    float maximumSpeed = 0.0f;
    float acceleration = 0.0f; // also the comfortable deceleration
    float pitchLimit = 0.06f;
    float brakingDeceleration = 10.0f;
    float pitchFactor = 0.01f;
    TrafficCar* nextMoving = nullptr;
    TrafficCar* leader = nullptr;
    TrafficCar* previousLeader = nullptr;
    float distance = 0.0f; // remaining on the current path
    Vector3 frontPoint{};
    float rearX = 0.0f; // the rear point's height is looked up when needed
    float rearZ = 0.0f;
    float lateralOffset = 0.0f;
    float speed = 0.0f;
    float currentAcceleration = 0.0f;
    TrafficPathPosition next;
    TrafficPathPosition current;
    TrafficPathPosition previous;
    std::uint8_t moving = 0;
    float updateTime = 0.0f;
    float placementTime = 0.0f;
    float objectTime = 0.0f;
    ResourceRef object;
    std::uint8_t extentsRead = 0;
    ResourceRef carType;
    std::uint32_t colour = 0; // ARGB
    float smoothedPitch = 0.0f;
    int showGuard = 0;
    // 1: prefers active tracks at crossings; other values idle ones.
    int behaviour = 0;
    // 1 while the record sits on the pool's free list.
    std::uint8_t pooled = 0;
};
