#pragma once

#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "world/NativeInstance.h"
#include "world/types/QuietType.h"

#include <cstdint>

// The record of one road object: the network element it is bound to (a
// WorldTrafficElement; clear while unbound, and once the element is gone).
// The collision pass's traffic adapter reads it from every road object it
// meets. Game thread only.
class RoadInstance : public NativeInstance {
public:
    TrackedPtr element;
};

// The native game type "road": an object bound to one element of its city's
// road network (a road, a crossing or a crossing with traffic lights)
// through the current ground's traffic manager; a light crossing's road
// object places one "trlight" object per lamp that shows one.
class RoadType : public QuietType {
public:
    // The light post type (entry 148 of "obstacles\common.rpk"); the type's
    // own id becomes world_road_type_id.
    void load() override;
    // Parameters: the element reference "%d;%d,%d" (kind, network id,
    // element index), read by the traffic manager of the world-tree root
    // (its getInfo 57). Without a manager, or a reference it does not know,
    // the road stays unbound; a bound road is RIF_UPDATEABLE.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Detaches a bound element once, then frees the record. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // The element's update while bound.
    void update(NativeInstance* record, float detail) override;

    int32_t loadCount = 0;
    ResourceRef trafficLight;
};

// The "road" row's factory of the native type table.
GameType* world_make_road_type(const char* parameters, Resource* gameType);
