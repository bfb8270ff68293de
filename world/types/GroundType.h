#pragma once

#include "platform/T_List.h"
#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"
#include "world/ResourceQuad.h"

#include <cstdint>

class BodyDefinition;
class ResourcePackage;
class WorldPedestrianManager;
class WorldTrafficManager;

constexpr int WORLD_GROUND_SPLASH_COUNT = 100; // the ring of impact splashes
// The event mask of a ground: hit and text command.
constexpr uint32_t WORLD_GROUND_EVENT_MASK = 0x14;

// The record of one ground object: the static terrain body "groundbody" and
// its definition (owned), the terrain's render instance, one handle quad per
// collision surface (hit sound and splash render type are used), the ring of
// the newest splashes, and for a city with traffic its traffic and pedestrian
// managers (owned; tokens of them are dropped with them) and the objects
// registered as their obstacles. Game thread only.
class GroundInstance : public NativeInstance {
public:
    GroundInstance() = default;
    // Deletes the managers and the obstacle nodes, frees the surfaces.
    ~GroundInstance() override;

    // The surface quads of count surfaces (at least one), all handles set to
    // the default hit sound and splash. False when they cannot be allocated.
    bool makeSurfaces(int count);
    // Deletes both managers (dropping their tokens) and every obstacle node.
    void dropTraffic();

    ResourceRef physics;
    ResourcePackage* package = nullptr;
    TrackedPtr definition;
    ResourceRef renderType;
    ResourceRef render;
    int32_t surfaceCount = 0;
    ResourceQuad* surfaces = nullptr;
    int32_t ringPosition = 0;
    ResourceRef splashes[WORLD_GROUND_SPLASH_COUNT];
    WorldTrafficManager* traffic = nullptr;
    WorldPedestrianManager* pedestrians = nullptr;
    float trafficTime = 0.0f;
    T_List obstacles; // RefNode, in the order of "obs_add"
};

// The native game type "ground": the static terrain of a level. Each ground
// object owns the terrain's collision body, whose triangles come from the
// object's own resource data and select the friction of a surface of its
// surface file; its render instance; a ring of impact splashes; and, for a
// city, the traffic and pedestrians, which it animates, with the obstacles
// other objects register through "obs_add" and "obs_rem". Creating a ground
// sets the world's gravity from the settings. Game thread only.
class GroundType : public GameType {
public:
    // Parameters "%x,%f,%f,%f,%f,%f,%f,%s,%s": the package-relative id of the
    // terrain's render type, position (yaw, pitch and roll are read and not
    // used), surface file name and road network file name. Sets the world's
    // gravity to (0, -"gravity", 0) unless that setting is negative.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    int destroyInstance(NativeInstance* record, int mode) override;
    void control(NativeInstance* record, float dt) override;
    void drive(NativeInstance* record, float dt) override;
    void animate(NativeInstance* record, float dt) override;
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;
};

// Reads the surface file name into the surfaces of definition's shape for
// the ground friction friction: one material sub-shape per surface and one
// quad per surface in record. Without a file, or one that does not read as a
// surface file, record gets one quad and the shape no sub-shapes.
void world_ground_surfaces(GroundInstance* record, BodyDefinition* definition, const char* name,
                           float friction);

// A hit (event 4, the text "%f,%x,%d" whose token names a contact or touch
// record with a side on the ground): a splash of the first surface in the
// next slot of the ring (the oldest splash there goes) and its hit sound.
void world_ground_hit(GroundInstance* ground, int32_t argument);

// The "ground" row's factory of the native type table.
GameType* world_make_ground_type(const char* parameters, Resource* gameType);
