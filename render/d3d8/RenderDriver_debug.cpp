// Debug drawing in world space: a line sphere and single lines.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3dx/d3dx_matrix.h"
#include "render/d3d8/rnd_device_objects.h"

#include <cmath>

namespace {

constexpr std::uint32_t RND_LINE_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr int RND_SPHERE_SEGMENTS = 25;
constexpr float RND_PI = 3.1415927f;

} // namespace

void rnd_build_sphere_table(RenderLineVertex* table) {
    // Three sets of five circles at polar angles 0.1 pi to 0.9 pi (radius the
    // sine, height the cosine), each of 25 segments of 0.08 pi: about the z,
    // the y and the x axis.
    int n = 0;
    for (int set = 0; set < 3; ++set) {
        for (int circle = 0; circle < 5; ++circle) {
            const float polar = RND_PI * (0.1f + 0.2f * static_cast<float>(circle));
            const float radius = std::sin(polar);
            const float height = std::cos(polar);
            for (int segment = 0; segment < RND_SPHERE_SEGMENTS; ++segment) {
                for (int end = 0; end < 2; ++end) {
                    const float a = 0.08f * RND_PI * static_cast<float>(segment + end);
                    const float c = radius * std::cos(a);
                    const float s = radius * std::sin(a);
                    RenderLineVertex& v = table[n++];
                    if (set == 0) {
                        v = {c, s, height, 0xFFFFFFFFu};
                    } else if (set == 1) {
                        v = {c, height, s, 0xFFFFFFFFu};
                    } else {
                        v = {height, c, s, 0xFFFFFFFFu};
                    }
                }
            }
        }
    }
}

void RenderDriver::drawDebugSphere(float radius, std::uint32_t colour) {
    if (d3dDevice == nullptr || sphere == nullptr) {
        return;
    }
    // The table scaled by the radius inside the current world matrix.
    D3dMatrix scale;
    d3dx_matrix_scaling(&scale, radius, radius, radius);
    D3dMatrix current = rnd_d3d_matrix(world);
    D3dMatrix placed;
    d3dx_matrix_multiply(&placed, &scale, &current);
    d3dDevice->setTransform(D3DTS_WORLD, &placed);
    // The lines are coloured through the ambient light.
    d3dDevice->setRenderState(D3DRS_AMBIENT, colour);
    d3dDevice->setVertexShader(RND_LINE_FVF);
    d3dDevice->setTexture(0, nullptr);
    d3dDevice->drawPrimitiveUP(D3DPT_LINELIST, RND_SPHERE_VERTICES / 2, sphere,
                               sizeof(RenderLineVertex));
    d3dDevice->setRenderState(D3DRS_AMBIENT, ambientColour);
    d3dDevice->setTransform(D3DTS_WORLD, &current);
}

void RenderDriver::drawDebugLine(float x1, float y1, float z1, float x2, float y2, float z2,
                                 std::uint32_t colour) {
    if (d3dDevice == nullptr) {
        return;
    }
    const RenderLineVertex line[2] = {{x1, y1, z1, colour}, {x2, y2, z2, colour}};
    d3dDevice->setRenderState(D3DRS_LIGHTING, 0);
    d3dDevice->setVertexShader(RND_LINE_FVF);
    d3dDevice->setTexture(0, nullptr);
    d3dDevice->drawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(RenderLineVertex));
    d3dDevice->setRenderState(D3DRS_LIGHTING, 1);
}
