#pragma once

#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"

#include <cstdint>

class ArgPack;
class BodyDefinition;
class RigidBody;

// The event mask of a trigger: touch and touch ended.
constexpr uint32_t WORLD_TRIGGER_EVENT_MASK = 0x60;

// The record of one trigger: its sensor's own definition (owned), the
// sensor body's physics instance and the number of bodies inside it.
class TriggerInstance : public NativeInstance {
public:
    TrackedPtr definition;
    ResourceRef physics;
    int32_t inside = 0;
};

// The native game type "trigger": an invisible sensor volume (sphere, box,
// capsule along z or mesh) that counts the bodies inside it from its touch
// and touch-ended events; its script and its notification list see the same
// events. Game thread only.
class TriggerType : public GameType {
public:
    void load() override { ++loadCount; }
    void unload() override { loadCount = 0; }
    // Parameters "%f,%f,%f,%f,%f,%f,%64s,%f,%f,%f": position, yaw, pitch,
    // roll, shape word and its sizes (a 10, b and c 0 by default). The
    // sensor body does not move and reports touches (RB_TOUCHONLY), their
    // ends (RB_SENSOR) and compounds as a whole (RB_WHOLEBODY).
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Queues the physics instance for destruction, frees the definition and
    // the record. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // The pack "fffffff": x, y, z, yaw, pitch, roll, then a new radius r (-1
    // for a pack of six values): a sphere takes r when it is above 0
    // (world_trigger_resize), the sensor moves there and stands still.
    void reCreate(NativeInstance* record, ArgPack* pack) override;
    // While the sensor has a body: touch adds one to inside, touch ended
    // takes one.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    // 1 for code 22 (a trigger), else 0.
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;

    int32_t loadCount = 0;
};

// The sensor definition of a shape word, massless but without BD_MASSLESS
// and with BD_NOTRIANGLES, kept by its maker (BD_AUTODELETE clear): empty or "sphere" a sphere of
// radius a, "box" a box (a, b, c), "rod" a capsule along z, any other word the hull of that mesh
// file. Null when none results.
BodyDefinition* world_trigger_definition(const char* shape, float a, float b, float c);
// A sphere sensor's new radius r (r > 0; anything else, or another shape,
// changes nothing): the shape's radius r, its bounding radius and the
// physics instance's bound (a sphere round the body) r + 0.05.
void world_trigger_resize(RigidBody* body, ResourceRef& physics, float r);

// The "trigger" row's factory of the native type table.
GameType* world_make_trigger_type(const char* parameters, Resource* gameType);
