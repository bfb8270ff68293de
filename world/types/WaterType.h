#pragma once

#include "resources/ResourceRef.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"

// The record of one water object: its render instance.
class WaterInstance : public NativeInstance {
public:
    ResourceRef render;
};

// The native game type "water": the world's one water surface, a
// render instance "r_water" of "system.rpk" 3 and the physics world's water
// settings, switched on while a water object exists. A second water object
// moves the surface; destroying any water object switches it off. Game
// thread only.
class WaterType : public GameType {
public:
    // The parameters "%x,%f,%f,%f,%f,%f,%f": an unused value, then x, y, z,
    // yaw, pitch, roll. The water's coefficients 150 and 250, its surface
    // normal up and its point at (x, y, z), the flow as it was; water on.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Queues the render instance for destruction and switches the water off;
    // frees the record. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
};

// The "water" row's factory of the native type table.
GameType* world_make_water_type(const char* parameters, Resource* gameType);
