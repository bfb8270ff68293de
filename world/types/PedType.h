#pragma once

#include "resources/ResourceRef.h"
#include "world/types/ObjectType.h"

#include <cstdint>

// The record of one pedestrian's body: the token of the pedestrian manager's
// record it shows (TOKEN_PEDESTRIAN; 0 until the manager links it), the walk
// clip's entry of its render instance (its token, 0 for none) and the
// distance walked so far.
class PedInstance : public ObjectInstance {
public:
    int32_t pedestrian = 0;
    int32_t walk = 0;
    float walked = 0.0f;
};

// The native game type "ped": the body of one walking pedestrian, made and
// moved by the pedestrian manager (reCreate). A generic object built from its
// own descriptor, whose walk clip plays by the distance walked, not by time.
// The descriptor takes the object keywords but "powerup", "bone" and
// "basetexture", and "anim" ("%d %f": the walk clip's id in "humans.rpk" and
// the clip seconds per metre; 0 and 1.0 for missing values).
class PedType : public ObjectType {
public:
    PedType();
    // The walk clip (entry 23 of "humans.rpk", 1.0 s a metre unless the
    // descriptor says otherwise), then the object type's load.
    void load() override;
    // Releases the walk clip, then the object type's unload.
    void unload() override;
    // The object's creation, the look re-placed on the main body and the
    // walk clip started at speed 0; the object loses RIF_UNREPRODUCABLE.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Refused (0) unless mode bit 0 or 1 is set; then as the object type's.
    int destroyInstance(NativeInstance* record, int mode) override;
    // The pack "fffffff" (x, y, z, yaw, pitch, roll, distance): the distance
    // is walked (the clip at walk speed x walked) and the body placed 2.0
    // above the position.
    void reCreate(NativeInstance* record, ArgPack* pack) override;
    // While the body lives, a collision marks the linked pedestrian record
    // as hit and plays the material's collision sound at the contact point;
    // nothing else does anything.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;

    ResourceRef walkClip;
    float walkSpeed = 1.0f;
};

// The keyword table of pedestrian descriptors, ended by "eof".
extern const CfgKeyword world_ped_keywords[];

// The "ped" row's factory of the native type table (parameters as the object
// type's; no pickup sound).
GameType* world_make_ped_type(const char* parameters, Resource* gameType);
