#pragma once

#include "platform/Vector3.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"

#include <cstdint>

// The record of a checkpoint: where it is.
class CheckpointInstance : public NativeInstance {
public:
    Vector3 position = {};
};

// The native game type "checkpoint": a bare position that scripts ask with
// getInfo code 2; no body and no look. Game thread only.
class CheckpointType : public GameType {
public:
    void load() override { ++loadCount; }
    void unload() override { loadCount = 0; }
    // Parameters "%f,%f,%f,%f,%f,%f,%f,%64s": only the position (the first
    // three values) is kept.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    // Code 2: the position into the out vector, answer 1; others 0.
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;

    int32_t loadCount = 0;
};

// The "checkpoint" row's factory of the native type table.
GameType* world_make_checkpoint_type(const char* parameters, Resource* gameType);
