#pragma once

#include "resources/ResourceRef.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"

#include <cstdint>

class ResourcePackage;

// The record of one skydome or sun: its render instance.
class SkyInstance : public NativeInstance {
public:
    ResourceRef render;
};

// The native game types "skydome" and "sun": scenery that is only a look, a
// render instance placed at the object's pose and never attached. The
// factory's parameter ("%d") is the package-relative id of the render type;
// a sun given 0 shows id 11 of "system.rpk". Neither sets an event mask or
// answers events. Game thread only.
class SkyType : public GameType {
public:
    // alias names the render instances ("r_skydome", "r_sun"); fallback is
    // the id in "system.rpk" of the render type for a parameter of 0 (0 for
    // none).
    SkyType(const char* alias, uint32_t fallback) : alias(alias), fallback(fallback) {}

    // The factory's work: binds the type's handle, finds its package and
    // reads the render type from parameters.
    void create(const char* parameters, Resource* gameType);

    void load() override { loaded = 1; }
    void unload() override { loaded = 0; }
    // Loads the type when needed; the look's bone "bone00" stands unattached
    // at the parameters "%f,%f,%f,%f,%f,%f" (x, y, z, yaw, pitch, roll;
    // missing values 0).
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Queues the render instance for destruction; frees the record. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;

    const char* alias;
    uint32_t fallback;
    int32_t loaded = 0;
    ResourceRef renderType;
    ResourcePackage* package = nullptr;
};

// The rows' factories of the native type table.
GameType* world_make_skydome_type(const char* parameters, Resource* gameType);
GameType* world_make_sun_type(const char* parameters, Resource* gameType);
