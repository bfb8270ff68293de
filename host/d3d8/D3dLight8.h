#pragma once

#include <cstdint>

// The light record of our Direct3D 8 stand-in, in the field order and size (104
// bytes) the renderer hands to the device as it is.

// A colour as four floats, 0 to 1.
struct D3dColorValue {
    float r;
    float g;
    float b;
    float a;
};

struct D3dVector {
    float x;
    float y;
    float z;
};

// Light kinds.
constexpr std::uint32_t D3DLIGHT_POINT = 1;
constexpr std::uint32_t D3DLIGHT_SPOT = 2;
constexpr std::uint32_t D3DLIGHT_DIRECTIONAL = 3;

struct D3dLight8 {
    std::uint32_t type;
    D3dColorValue diffuse;
    D3dColorValue specular;
    D3dColorValue ambient;
    D3dVector position;
    D3dVector direction;
    float range;
    float falloff;
    float attenuation0;
    float attenuation1;
    float attenuation2;
    float theta;
    float phi;
};

static_assert(sizeof(D3dLight8) == 104, "the light record is 104 bytes");
