#pragma once

// The recording stand-in of world_call_method: every script call is logged
// with its arguments, and "getInfo" answers from a table keyed by object.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class GameInstanceData;
class Instance;

struct ScriptArgument {
    int tag = 0;
    int32_t integer = 0;
    float real = 0.0f;
    Instance* object = nullptr;
};

struct ScriptCall {
    GameInstanceData* data = nullptr;
    std::string method;
    std::vector<ScriptArgument> arguments;
};

struct ScriptCallRecorder {
    std::vector<ScriptCall> calls;
    // (object data, getInfo code) -> answer; missing: 0.
    std::map<std::pair<GameInstanceData*, int>, int32_t> answers;

    int count(const std::string& method) const {
        int n = 0;
        for (const ScriptCall& call : calls) {
            n += call.method == method ? 1 : 0;
        }
        return n;
    }
};

extern ScriptCallRecorder script_calls;
