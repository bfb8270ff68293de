#pragma once

// Drawing fixtures of the driver tests: batches over quads, the test font as
// a font batch, particle sources, device textures of given texels, record
// answers with other stage counts, and the GL driver's read-back.

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/MaterialState.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/VertexBuffer.h"
#include "tests/fixtures/font_8x8.h"
#include "tests/host/d3d8/D3dTestDraw.h"
#include "tests/render/RenderTestSupport.h"

#include <cstring>
#include <memory>
#include <vector>

// A vertex buffer of the format holding the vertices given.
template <class Vertex>
std::unique_ptr<VertexBuffer> rnd_test_vertices(const std::vector<Vertex>& vertices,
                                                std::uint32_t fvf) {
    auto buffer = std::make_unique<VertexBuffer>(static_cast<int>(vertices.size()), fvf, 0);
    void* data = nullptr;
    EXPECT_TRUE(buffer->lock(0, 0, &data, 0));
    if (data != nullptr) {
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
    }
    buffer->unlock();
    return buffer;
}

inline std::unique_ptr<IndexBuffer> rnd_test_indices(const std::vector<std::uint16_t>& indices) {
    auto buffer = std::make_unique<IndexBuffer>(static_cast<int>(indices.size() / 3), 0);
    void* data = nullptr;
    EXPECT_TRUE(buffer->lock(0, 0, &data, 0));
    if (data != nullptr) {
        std::memcpy(data, indices.data(), indices.size() * 2);
    }
    buffer->unlock();
    return buffer;
}

// A texture of the driver in format 3 (32 bits with alpha) from words.
inline std::unique_ptr<DeviceTexture> rnd_test_texture(RenderDriver& driver, int width, int height,
                                                       const std::vector<std::uint32_t>& words) {
    std::unique_ptr<DeviceTexture> texture(
        driver.createTexture(width, height, 1, 0, RND_FORMAT_32_ALPHA));
    EXPECT_NE(texture, nullptr);
    if (texture != nullptr) {
        texture->loadLevelA8R8G8B8(0, words.data());
    }
    return texture;
}

// A quad of two indexed triangles facing +z (towards the camera) with a normal, a colour and two
// coordinate sets (0 to 1 in both), through a material state of its own.
struct RndTestQuadVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
    float u0, v0;
    float u1, v1;
};
constexpr std::uint32_t RND_TEST_QUAD_FVF =
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

struct RndTestQuad {
    std::unique_ptr<VertexBuffer> vertices;
    std::unique_ptr<IndexBuffer> indices;
    MaterialState material;
    DrawBatch batch;

    // Corners at +-extent in x and y at depth z.
    explicit RndTestQuad(float extent = 1.0f, float z = 0.0f, std::uint32_t colour = 0xFFFFFFFFu) {
        std::vector<RndTestQuadVertex> v = {
            {-extent, extent, z, 0, 0, 1, colour, 0, 0, 0, 0},
            {extent, extent, z, 0, 0, 1, colour, 1, 0, 1, 0},
            {-extent, -extent, z, 0, 0, 1, colour, 0, 1, 0, 1},
            {extent, -extent, z, 0, 0, 1, colour, 1, 1, 1, 1},
        };
        vertices = rnd_test_vertices(v, RND_TEST_QUAD_FVF);
        // Counter-clockwise on the screen: the driver culls clockwise faces.
        indices = rnd_test_indices({0, 2, 1, 1, 2, 3});
        batch.vertices = vertices.get();
        batch.indices = indices.get();
        batch.vertexCount = 4;
        batch.triangleCount = 2;
        batch.material = &material;
    }
};

// The test font as a font batch: its vertices and its texture in the
// material's base slot.
struct RndTestFont {
    std::unique_ptr<VertexBuffer> vertices;
    std::unique_ptr<DeviceTexture> texture;
    MaterialState material;
    DrawBatch batch;

    explicit RndTestFont(RenderDriver& driver) {
        vertices = rnd_test_vertices(font_8x8_vertices(), D3DFVF_XYZ | D3DFVF_TEX1);
        texture = rnd_test_texture(driver, 128, 128, font_8x8_texels());
        material.textures[RND_SLOT_BASE] = texture.get();
        batch.vertices = vertices.get();
        batch.vertexCount = 1024;
        batch.triangleCount = 512;
        batch.material = &material;
    }
};

// A particle source of count particles along x (one unit apart), with a
// size (0.5 + n / 1000) and a colour (0xFF000000 + n) when the format says.
inline std::unique_ptr<VertexBuffer> rnd_test_particles(int count, std::uint32_t fvf) {
    auto buffer = std::make_unique<VertexBuffer>(count, fvf, 0);
    void* data = nullptr;
    EXPECT_TRUE(buffer->lock(0, 0, &data, 0));
    auto* out = static_cast<std::uint8_t*>(data);
    for (int n = 0; out != nullptr && n < count; ++n) {
        std::uint8_t* at = out + static_cast<std::size_t>(n) * buffer->stride;
        const float position[3] = {static_cast<float>(n), 0.0f, 0.0f};
        std::memcpy(at, position, sizeof(position));
        at += 12;
        if ((fvf & D3DFVF_PSIZE) != 0) {
            const float size = 0.5f + static_cast<float>(n) / 1000.0f;
            std::memcpy(at, &size, 4);
            at += 4;
        }
        if ((fvf & D3DFVF_DIFFUSE) != 0) {
            const std::uint32_t colour = 0xFF000000u + static_cast<std::uint32_t>(n);
            std::memcpy(at, &colour, 4);
        }
    }
    buffer->unlock();
    return buffer;
}

// Record answers of a device with these capabilities.
inline D3dRecordAnswers rnd_test_caps(std::uint32_t stages, std::uint32_t textures,
                                      std::uint32_t blendMatrices = 4,
                                      std::uint32_t shaderConstants = 96) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    answers.caps.maxTextureBlendStages = stages;
    answers.caps.maxSimultaneousTextures = textures;
    answers.caps.maxVertexBlendMatrices = blendMatrices;
    answers.caps.maxVertexShaderConst = shaderConstants;
    return answers;
}

// The identity, and a translation.
inline Matrix4 rnd_test_identity() {
    Matrix4 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

inline Matrix4 rnd_test_translation(float x, float y, float z) {
    Matrix4 m = rnd_test_identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// A GL driver on a windowed size x size device looking down -z from z = 5
// at a box of half-width extent (orthographic, depth 0 at z 5 to 1 at z -5,
// so z 0 lies at depth 0.5), lighting off, no culling.
class RndGlDriverTest : public testing::Test {
protected:
    void start(int size = 64, float extent = 1.0f) {
        setenv("VARNOK_D3D", "gl", 1);
        driver = std::make_unique<RenderDriver>();
        ASSERT_TRUE(driver->createDevice(size, size, 32, true));
        device = driver->device();
        driver->setViewMatrix(rnd_test_translation(0, 0, -5), nullptr);
        D3dMatrix projection = {};
        projection.m[0][0] = 1.0f / extent;
        projection.m[1][1] = 1.0f / extent;
        projection.m[2][2] = -0.1f;
        projection.m[3][3] = 1.0f;
        Matrix4 matrix;
        std::memcpy(matrix.m, projection.m, sizeof(matrix.m));
        driver->setProjectionMatrix(matrix);
        driver->setWorldMatrix(rnd_test_identity());
        device->setRenderState(D3DRS_LIGHTING, 0);
        device->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    // The pixel at (x, y) of the back buffer, 0xAARRGGBB.
    std::uint32_t pixel(int x, int y) { return d3d_test_pixel(device, x, y); }

    void TearDown() override {
        if (device != nullptr) {
            for (std::uint32_t stage = 0; stage < 8; ++stage) {
                device->setTexture(stage, nullptr);
            }
        }
    }

    std::unique_ptr<RenderDriver> driver;
    Direct3DDevice8* device = nullptr;
};

// Whether each channel of two 0xAARRGGBB colours differs by at most tolerance.
inline bool rnd_test_near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
            return false;
        }
    }
    return true;
}

#define EXPECT_RGB_NEAR(actual, expected, tolerance)                                               \
    EXPECT_PRED3(rnd_test_near, actual, expected, tolerance)                                       \
        << std::hex << "0x" << (actual) << " against 0x" << (expected)
