#pragma once

#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "world/types/ObjectType.h"

#include <cstdint>

// Lamp states a light post shows.
enum TrlightState {
    TRLIGHT_NONE = 0,
    TRLIGHT_RED = 1,
    TRLIGHT_YELLOW = 2,
    TRLIGHT_GREEN = 3,
};

// The record of one light post: the light crossing it shows a lamp of (a
// WorldTrafficElement, cleared when the crossing goes), that lamp's index,
// the state shown and the glow render instance.
class TrlightInstance : public ObjectInstance {
public:
    TrackedPtr crossing;
    int32_t lamp = 0;
    int32_t shown = TRLIGHT_NONE;
    ResourceRef glow;
};

// The native game type "trlight": a traffic light post, a generic object
// (its descriptor and keywords are the object type's) with a glow whose
// height and colour show the state of its lamp of the crossing.
class TrlightType : public ObjectType {
public:
    // The object's creation from "%f,%f,%f,%f,%f,%f,%d,%d": the pose, the
    // crossing's token (TOKEN_TRAFFIC_ELEMENT) and the lamp index; then the
    // glow "glow" at the post's origin. The object is RIF_UPDATEABLE and
    // loses RIF_UNREPRODUCABLE.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Refused (0) unless mode bit 0 (forced) or bit 1 (its parent unloads)
    // is set; then the physics, render and glow instances go. Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // The lamp's state: red when the crossing's phase is not the lamp's,
    // else yellow during the all-stop, else green; a change moves and
    // colours the glow. Nothing without a crossing or for a lamp index the
    // crossing does not have.
    void update(NativeInstance* record, float detail) override;
    // A timer (128) runs update while the post has a body; nothing else.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;

    ResourceRef glowType;
    // Colours of the states, ARGB.
    uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u};
};

// The "trlight" row's factory of the native type table (parameters as the
// object type's).
GameType* world_make_trlight_type(const char* parameters, Resource* gameType);
