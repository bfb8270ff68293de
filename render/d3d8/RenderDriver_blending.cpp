// Vertex blending over world matrices 0 to 2, and particles: camera-facing
// quads expanded on the CPU into the dynamic buffer and drawn with the quad
// indices through the particles' material passes.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_fvf.h"
#include "host/d3dx/d3dx_matrix.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/MaterialState.h"
#include "render/d3d8/VertexBuffer.h"
#include "render/d3d8/rnd_device_objects.h"

#include <cmath>
#include <cstring>

namespace {

// Vertex shaders take 9 constants of their own, then 3 a bone.
constexpr int RND_SHADER_CONSTANTS_BEFORE_BONES = 9;
constexpr int RND_CONSTANTS_PER_BONE = 3;
// The bone count bonesPerBatch gives when the device reports no vertex shader constants.
constexpr int RND_BONES_WITHOUT_CONSTANTS = 29;
// Particle options.
constexpr int RND_PARTICLES_UPRIGHT = 1;
constexpr int RND_PARTICLES_OWN_COLOURS = 2;
constexpr int RND_PARTICLES_OWN_SIZES = 4;
// Below this the right and up axes have no vertical part to turn away.
constexpr float RND_NO_VERTICAL = 1e-6f;
// The dynamic buffer's vertex: position, normal, diffuse, specular and three
// coordinate pairs; only the position, the colour and the first pair are
// written.
constexpr std::size_t RND_PARTICLE_STRIDE = 56;
// Byte offsets in that vertex: position and normal take 12 bytes each, giving 24; diffuse and
// specular take 4 each, giving 32; three pairs of 8 complete the 56.
constexpr std::size_t RND_PARTICLE_COLOUR = 24;
constexpr std::size_t RND_PARTICLE_UV = 32;

struct Axis {
    float x, y, z;
};

// Gives c*a - s*b. Turning a pair of axes takes two calls, the second with the axes swapped and s
// negated, and both must read the old pair.
Axis turned(const Axis& a, const Axis& b, float c, float s) {
    return {c * a.x - s * b.x, c * a.y - s * b.y, c * a.z - s * b.z};
}

// The signs sr and su pick the corner, and r and u act as half extents: with unit axes scaled by 2
// and s of 1, corners lie 2 to either side of p, so the quad is 4 across.
void write_corner(std::uint8_t* at, const float* p, const Axis& r, const Axis& u, float s, float sr,
                  float su, std::uint32_t colour, float tu, float tv) {
    const float corner[3] = {p[0] + s * (sr * r.x + su * u.x), p[1] + s * (sr * r.y + su * u.y),
                             p[2] + s * (sr * r.z + su * u.z)};
    std::memcpy(at, corner, sizeof(corner));
    std::memcpy(at + RND_PARTICLE_COLOUR, &colour, sizeof(colour));
    const float uv[2] = {tu, tv};
    std::memcpy(at + RND_PARTICLE_UV, uv, sizeof(uv));
}

} // namespace

void RenderDriver::loadBlendMatrices(const Matrix4* const* matrices, int count, bool software) {
    // A device limit of 2 with a count of 3 turns software vertex processing on; it stays on until
    // resetBlending is called with the same count.
    if (software && caps.maxVertexBlendMatrices < static_cast<std::uint32_t>(count)) {
        d3dDevice->setRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 1);
    }
    for (int n = 0; n < count; ++n) {
        D3dMatrix matrix = rnd_d3d_matrix(*matrices[n]);
        // Matrix 0 goes to the slot that D3DTS_WORLD names, so the device's world transform is
        // replaced while the driver's world field keeps its value.
        d3dDevice->setTransform(d3d_ts_world_matrix(static_cast<std::uint32_t>(n)), &matrix);
    }
    // One weight fewer than matrices.
    d3dDevice->setRenderState(D3DRS_VERTEXBLEND, static_cast<std::uint32_t>(count - 1));
}

// Leaves blending on for the draws that follow; resetBlending with a count of 2 ends it.
void RenderDriver::setBlendMatrices2(DrawBatch*, const Matrix4& m0, const Matrix4& m1) {
    if (d3dDevice != nullptr) {
        const Matrix4* matrices[2] = {&m0, &m1};
        loadBlendMatrices(matrices, 2, true);
    }
}

void RenderDriver::setBlendMatrices3(DrawBatch*, const Matrix4& m0, const Matrix4& m1,
                                     const Matrix4& m2) {
    if (d3dDevice != nullptr) {
        const Matrix4* matrices[3] = {&m0, &m1, &m2};
        loadBlendMatrices(matrices, 3, true);
    }
}

void RenderDriver::resetBlending(DrawBatch*, int matrixCount) {
    if (d3dDevice == nullptr) {
        return;
    }
    d3dDevice->setRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    // Must repeat the test made when loading, so matrixCount has to be the number of matrices
    // loaded. A count of 0 ends blending only and leaves the processing mode alone.
    if (matrixCount > 0 && caps.maxVertexBlendMatrices < static_cast<std::uint32_t>(matrixCount)) {
        d3dDevice->setRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 0);
    }
}

void RenderDriver::drawBlended2(DrawBatch* batch, const Matrix4& m0, const Matrix4& m1) {
    if (d3dDevice == nullptr || batch == nullptr) {
        return;
    }
    const Matrix4* matrices[2] = {&m0, &m1};
    // Passing false keeps the processing mode untouched, which is why only the blend state is put
    // back after the draw.
    loadBlendMatrices(matrices, 2, false);
    drawThroughPasses(*batch);
    d3dDevice->setRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
}

void RenderDriver::drawBlended3(DrawBatch* batch, const Matrix4& m0, const Matrix4& m1,
                                const Matrix4& m2) {
    if (d3dDevice == nullptr || batch == nullptr) {
        return;
    }
    const Matrix4* matrices[3] = {&m0, &m1, &m2};
    loadBlendMatrices(matrices, 3, true);
    drawThroughPasses(*batch);
    // The load may have switched to software processing, so the full reset is needed here, with
    // the same count of 3.
    resetBlending(batch, 3);
}

int RenderDriver::bonesPerBatch() {
    if (caps.maxVertexShaderConst == 0) {
        return RND_BONES_WITHOUT_CONSTANTS;
    }
    // The division rounds down, as a bone needs all its constants: 96 constants give 87 / 3 = 29
    // bones, and 256 give 247 / 3 = 82.
    return (static_cast<int>(caps.maxVertexShaderConst) - RND_SHADER_CONSTANTS_BEFORE_BONES) /
           RND_CONSTANTS_PER_BONE;
}

void RenderDriver::drawSkinnedSubset(DrawBatch*) {}

// Reads particle centres from source, builds four corners for each along the camera's axes, and
// draws them in batches that fit the dynamic buffer. Lighting is off meanwhile and is set to on at
// the end, whatever it was before.
void RenderDriver::drawParticles(VertexBuffer* source, int count, MaterialState* material,
                                 float width, float height, int options, float angle) {
    if (d3dDevice == nullptr || source == nullptr || source->d3dBuffer == nullptr || count <= 0 ||
        material == nullptr || particleVertices == nullptr || quadIndexBuffer == nullptr) {
        return;
    }
    count = count < source->vertexCount ? count : source->vertexCount;
    const D3dFvfLayout layout = d3d_fvf_layout(source->fvf);
    const auto stride = static_cast<std::uint32_t>(source->stride);
    d3dDevice->setRenderState(D3DRS_LIGHTING, 0);
    void* locked = nullptr;
    // The source stays locked through all batches, since each reads from it. On failure only
    // lighting has been changed, so only that is put back.
    if (!source->lock(0, static_cast<std::uint32_t>(count) * stride, &locked, D3DLOCK_READONLY)) {
        d3dDevice->setRenderState(D3DRS_LIGHTING, 1);
        return;
    }
    const auto* particles = static_cast<const std::uint8_t*>(locked);

    // The camera's right and up axes in the particles' space.
    D3dMatrix w = rnd_d3d_matrix(world);
    D3dMatrix v = rnd_d3d_matrix(view);
    D3dMatrix m;
    // World first, then view, takes particle space to camera space. With row vectors, the first
    // two columns of the product are the camera's right and up axes seen from particle space.
    d3dx_matrix_multiply(&m, &w, &v);
    Axis right = {m.m[0][0], m.m[1][0], m.m[2][0]};
    Axis up = {m.m[0][1], m.m[1][1], m.m[2][1]};
    // When both vertical parts are close to zero the camera looks along the vertical, no turn is
    // more upright than another, and the axes stay as they are.
    if ((options & RND_PARTICLES_UPRIGHT) != 0 &&
        (std::fabs(right.y) > RND_NO_VERTICAL || std::fabs(up.y) > RND_NO_VERTICAL)) {
        // Turned together about the view direction until right is level.
        float a = std::atan2(right.y, up.y);
        // With right.y 0.6 and up.y 0.8, cosine and sine are 0.8 and 0.6: the new right.y is 0.48
        // - 0.48 = 0 and the new up.y is 0.64 + 0.36 = 1.
        Axis r = turned(right, up, std::cos(a), std::sin(a));
        Axis u = turned(up, right, std::cos(a), -std::sin(a));
        right = r;
        up = u;
    }
    // The caller's angle, in radians, spins the quads in their own plane, after any levelling.
    Axis r = turned(right, up, std::cos(angle), std::sin(angle));
    Axis u = turned(up, right, std::cos(angle), -std::sin(angle));
    const bool ownSizes = layout.pointSize >= 0 && (options & RND_PARTICLES_OWN_SIZES) != 0;
    const bool ownColours = layout.diffuse >= 0 && (options & RND_PARTICLES_OWN_COLOURS) != 0;
    // With sizes of their own, width and height are ignored and the vertex's size scales both
    // axes; otherwise the size is 1 and the scaling is done here once.
    if (!ownSizes) {
        r = {r.x * width, r.y * width, r.z * width};
        u = {u.x * height, u.y * height, u.z * height};
    }
    // Changes the caller's material itself, and the cleared bits stay cleared after the draw.
    material->flags &= ~(RND_TECH_SPECULAR | RND_TECH_TEXTURE_ALPHA);
    if (ownColours) {
        material->flags &= ~(RND_TECH_MATERIAL_COLOUR | RND_TECH_TRANSLUCENT);
    }

    // Four vertices a particle, so a capacity of 1000 gives batches of 250, and 600 particles go
    // out as 250, 250 and 100. The capacity must be at least 4 for the loop to advance.
    const int perBatch = dynamicCapacity / 4;
    for (int first = 0; first < count; first += perBatch) {
        const int n = count - first < perBatch ? count - first : perBatch;
        void* data = nullptr;
        // Discarding lets the driver hand over fresh memory while an earlier batch may still be in
        // use. A failed lock leaves the loop, so the restoring steps below still run.
        if (!particleVertices->lock(0, 0, &data, D3DLOCK_DISCARD)) {
            break;
        }
        auto* out = static_cast<std::uint8_t*>(data);
        for (int k = 0; k < n; ++k) {
            const std::uint8_t* p = particles + static_cast<std::size_t>(first + k) * stride;
            float position[3];
            std::memcpy(position, p, sizeof(position));
            float size = 1.0f;
            if (ownSizes) {
                std::memcpy(&size, p + layout.pointSize, sizeof(size));
            }
            std::uint32_t colour = 0xFFFFFFFFu;
            if (ownColours) {
                std::memcpy(&colour, p + layout.diffuse, sizeof(colour));
            }
            std::uint8_t* quad = out + static_cast<std::size_t>(k) * 4 * RND_PARTICLE_STRIDE;
            // Corner order is (-,-), (+,-), (-,+), (+,+), and the shared quad indices must be
            // built for it.
            write_corner(quad, position, r, u, size, -1, -1, colour, 0, 0);
            write_corner(quad + RND_PARTICLE_STRIDE, position, r, u, size, 1, -1, colour, 1, 0);
            write_corner(quad + 2 * RND_PARTICLE_STRIDE, position, r, u, size, -1, 1, colour, 0, 1);
            write_corner(quad + 3 * RND_PARTICLE_STRIDE, position, r, u, size, 1, 1, colour, 1, 1);
        }
        // The buffer has to be unlocked before the draw reads from it.
        particleVertices->unlock();
        DrawBatch batch;
        batch.vertices = particleVertices;
        batch.indices = quadIndexBuffer;
        // The count is 16 bits wide, so a batch may hold at most 16383 particles.
        batch.vertexCount = static_cast<std::uint16_t>(4 * n);
        batch.triangleCount = static_cast<std::uint16_t>(2 * n);
        batch.material = material;
        d3dDevice->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        drawThroughPasses(batch);
    }
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    source->unlock();
    d3dDevice->setRenderState(D3DRS_LIGHTING, 1);
}
