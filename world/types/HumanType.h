#pragma once

#include "resources/ResourceRef.h"
#include "world/types/CreatureType.h"

#include <cstdint>

// Room of a human's "animtime" event text.
constexpr int WORLD_HUMAN_EVENT_SIZE = 32;

// The record of one human: its controller and the viewport of "activate",
// the camera shown there (never set by this type), the rig "brem", the
// looping clip's entry (its token, 0 for none) with the event text that
// restarts it, and the control values.
class HumanInstance : public NativeInstance {
public:
    ResourceRef controller;
    ResourceRef viewport;
    ResourceRef camera;
    ResourceRef rig;
    int32_t animation = 0;
    char eventText[WORLD_HUMAN_EVENT_SIZE] = {};
    CreatureControl control;
};

// The native game type "human": a person shown by an animated rig, with no
// body of its own, that loops one clip and turns a controller's axes into
// control values while one is attached.
class HumanType : public CreatureType {
public:
    // Parameters "%f,%f,%f,%f,%f,%f,%f" are read and not used. The rig
    // "brem" of the type's render type with its bone "Bip01" at (0, 0, -2);
    // with a skeleton, clip 0xA000 (an absolute id) loops: at the end of
    // each run the human is sent "animtime 0x<entry token>", which restarts
    // it. Event mask 16.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Releases every handle (the rig dies with the object). Result 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // Inactive: the rig's skeleton is prepared. Active: the controller's
    // axes are read into the control values.
    void control(NativeInstance* record, float dt) override;
    // Text commands "activate 0x<controller> 0x<viewport>", "deactivate"
    // and "animtime 0x<entry>"; hits are read and have no effect.
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    // 7: 4 (a human); 8 (control list) and 10: 1; others 0.
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;
};

// The "human" row's factory of the native type table.
GameType* world_make_human_type(const char* parameters, Resource* gameType);
