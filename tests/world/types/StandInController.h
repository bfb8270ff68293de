#pragma once

// A controller stand-in: a native type whose objects answer getInfo 25 for
// axis n from a table (0 for axes it does not list) and count the questions.

#include "world/GameType.h"
#include "world/NativeInstance.h"

#include <map>
#include <vector>

class StandInController : public GameType {
public:
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        (void)record;
        if (code != 25) {
            return 0;
        }
        asked.push_back(argument);
        auto found = axes.find(argument);
        return found != axes.end() ? found->second : 0;
    }

    std::map<int, int32_t> axes;
    std::vector<int> asked; // the axes asked for, in order
};
