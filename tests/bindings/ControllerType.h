#pragma once

// A native game type that stands in for a player: getInfo 27 names its own
// controller (unless told not to answer), and it records the events it
// receives, which then go on to the object's script half as the base type
// delivers them.

#include "platform/AxisMap.h"
#include "platform/sys_token.h"
#include "world/GameType.h"

#include <cstdint>
#include <vector>

class ControllerType : public GameType {
public:
    struct Event {
        std::uint32_t code;
        std::int32_t argument;
    };

    ~ControllerType() override { sys_token_drop(&controls); }

    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        (void)record;
        (void)argument;
        return code == 27 && answers ? sys_token_of(&controls, TOKEN_AXIS_MAP) : 0;
    }
    void handleEvent(NativeInstance* record, ResourceRef* sender, std::uint32_t code,
                     std::int32_t argument) override {
        events.push_back({code, argument});
        GameType::handleEvent(record, sender, code, argument);
    }

    AxisMap controls;
    bool answers = true;
    std::vector<Event> events;
};
