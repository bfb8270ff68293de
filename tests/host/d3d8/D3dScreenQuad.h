#pragma once

// Screen-space quads for the pixel tests: pre-transformed vertices with both
// colours and two coordinate sets, drawn over a rectangle of the back buffer.

#include "host/d3d8/Direct3DDevice8.h"
#include "tests/host/d3d8/D3dTestDraw.h"

#include <vector>

struct D3dScreenVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    std::uint32_t specular;
    float u0, v0;
    float u1, v1;
};
constexpr std::uint32_t D3D_SCREEN_FVF =
    D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

// Pixels x0..x1 by y0..y1 (edges on pixel boundaries), coordinates 0 to 1 in
// both sets, at depth z.
inline void d3d_test_screen_quad(Direct3DDevice8* device, float x0, float y0, float x1, float y1,
                                 std::uint32_t diffuse, std::uint32_t specular = 0,
                                 float z = 0.5f) {
    const float l = x0 - 0.5f;
    const float r = x1 - 0.5f;
    const float t = y0 - 0.5f;
    const float b = y1 - 0.5f;
    std::vector<D3dScreenVertex> v = {
        {l, t, z, 1, diffuse, specular, 0, 0, 0, 0},
        {r, t, z, 1, diffuse, specular, 1, 0, 1, 0},
        {l, b, z, 1, diffuse, specular, 0, 1, 0, 1},
        {r, b, z, 1, diffuse, specular, 1, 1, 1, 1},
    };
    device->setVertexShader(D3D_SCREEN_FVF);
    EXPECT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v.data(), sizeof(D3dScreenVertex)),
              D3D_OK);
}
