#pragma once

// A stand-in controller: getInfo 67 of axis k answers a token of a float
// holding axes[k], getInfo 25 of axis k answers steps[k] (each 0 for an axis
// not in its table).

#include "platform/sys_token.h"
#include "world/GameType.h"

#include <map>

class AxisStandIn : public GameType {
public:
    std::map<int, float> axes;
    std::map<int, int32_t> steps;
    float value = 0.0f;
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        (void)record;
        if (code == 25) {
            auto found = steps.find(argument);
            return found != steps.end() ? found->second : 0;
        }
        if (code != 67) {
            return 0;
        }
        auto found = axes.find(argument);
        value = found != axes.end() ? found->second : 0.0f;
        return sys_token_of(&value, TOKEN_AXIS_VALUE);
    }
    ~AxisStandIn() override { sys_token_drop(&value); }
};
