#pragma once

#include "world/GameType.h"

#include <cstdint>

// A native type whose objects do nothing on update, ignore every event and
// answer 0 to every query (where the base would call the script methods).
class QuietType : public GameType {
public:
    void update(NativeInstance* record, float detail) override {
        (void)record;
        (void)detail;
    }
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override {
        (void)record;
        (void)sender;
        (void)code;
        (void)argument;
    }
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        (void)record;
        (void)code;
        (void)argument;
        return 0;
    }
};
