#pragma once

#include <cstdint>

// The memory budgets of the budget pass (ResourceEngine::enforceBudgets), each
// a maximum that starts the unloading of a type and a minimum that stops it.
// The game world sets them at start-up from the configuration keys of the
// same names; the values here are the defaults before that. Game thread only.
struct ResourceBudgets {
    uint32_t vertexMax = 131072;     // "mem_vertex_max": renderer's mesh vertices
    uint32_t vertexMin = 32768;      // "mem_vertex_min"
    uint32_t textureMax = 134217728; // "mem_texture_max": bytes of texture memory
    uint32_t textureMin = 8388608;   // "mem_texture_min"
    uint32_t instanceMax = 2048;     // "mem_instance_max": live game instances
    uint32_t instanceMin = 1024;     // "mem_instance_min"
};

extern ResourceBudgets res_budgets;

// Frames a record may go unused before its requested detail drops to 0, and
// before the budget pass may unload it. Taken on the unsigned frame counter.
constexpr uint32_t RES_IDLE_FRAMES = 8;
constexpr uint32_t RES_UNLOAD_FRAMES = 32;
