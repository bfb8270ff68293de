#pragma once

#include "resources/RefNode.h"

#include <cstdint>

// A pending timer of the world's timer list: the target (the handle), the
// physics time it is due at, its period, the code word (low 28 bits the
// event code, bit 29 an owned block argument, bit 31 one-shot), the
// argument and the script method that receives it. Deleting it frees the
// owned block and the method name.
class TimerNode : public RefNode {
public:
    TimerNode() = default;
    ~TimerNode() override;

    float due = 0.0f;
    float period = 0.0f;
    uint32_t code = 0;
    int32_t argument = 0;
    char* method = nullptr; // owned, at most 255 characters
};
