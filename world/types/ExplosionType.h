#pragma once

#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"

#include <cstdint>

// The event mask of an explosion: touch and timer.
constexpr uint32_t WORLD_EXPLOSION_EVENT_MASK = 0xA0;

// The record of one explosion: its blast sphere's own definition (owned), its
// physics instance "explosion_p" and its flash "r_object".
class ExplosionInstance : public NativeInstance {
public:
    TrackedPtr definition;
    ResourceRef physics;
    ResourceRef render;
    float radius = 10.0f;
    float force = 50.0f;
};

// The native game type "explosion": a touch-only sphere of radius 10 made
// from an EffectSpawn block (a bullet's default hit type) that lives 0.1 s,
// pushes every body it touches away from it and sends each touched object
// the hit event "%.2f,0x%x,%d" (f x 0.2, the touch record's token, 16, with
// f = (distance + radius) / radius), with a flash of random turn and a sound.
// Game thread only.
class ExplosionType : public GameType {
public:
    // Counts the load and sets the look (id 3 of "system.rpk"), the sound
    // (id 9), the damage factor and the hit code.
    void load() override;
    void unload() override { loadCount = 0; }
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Destroys the physics and render instances and the definition; frees
    // the record. 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // Touch (32): push and hit; timer (128): queued for destruction.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;

    int32_t loadCount = 0;
    ResourceRef renderType;
    ResourceRef sound;
    float damageFactor = 0.2f;
    int32_t hitCode = 16;
};

// The "explosion" row's factory of the native type table.
GameType* world_make_explosion_type(const char* parameters, Resource* gameType);
