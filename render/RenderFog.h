#pragma once

#include <cstdint>

// Bits of RenderFog::flags.
enum RenderFogFlag : std::uint32_t {
    RND_FOG_APPLY = 1u << 0, // hand the fog to the device
};

// The fog of the render system, as the game main sets it; distances in render
// units (decimetres).
struct RenderFog {
    std::uint32_t flags;
    std::uint8_t enable;
    float start;
    float end;
    std::uint32_t colour; // ARGB
};
