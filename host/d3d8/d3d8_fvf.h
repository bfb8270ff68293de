#pragma once

#include <cstdint>

// Where the parts of a vertex of a flexible vertex format lie: positions
// (XYZ 12 bytes, XYZRHW 16, XYZB1 to XYZB5 12 plus 4 per blend weight), then
// normal (12), point size (4), diffuse (4), specular (4) and the texture
// coordinate sets (2 floats each). An offset of -1 is a part the format lacks.
struct D3dFvfLayout {
    std::uint32_t stride;
    std::uint32_t positionSize; // 12, or 16 for XYZRHW; 0 without a position
    bool transformed;           // XYZRHW
    std::uint32_t weights;      // blend weights after the position (XYZB1 to XYZB5)
    std::int32_t normal;
    std::int32_t pointSize;
    std::int32_t diffuse;
    std::int32_t specular;
    std::uint32_t textureSets;
    std::int32_t texture[8];
};

D3dFvfLayout d3d_fvf_layout(std::uint32_t fvf);

// The bytes of one vertex of the format.
std::uint32_t d3d_fvf_stride(std::uint32_t fvf);
