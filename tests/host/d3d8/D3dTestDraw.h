#pragma once

// Helpers of the drawing tests: buffers filled from vectors, textures from
// words, and probes of the read-back frame within a tolerance.

#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

template <class Vertex>
inline Direct3DVertexBuffer8*
d3d_test_vertices(Direct3DDevice8* device, const std::vector<Vertex>& vertices, std::uint32_t fvf) {
    Direct3DVertexBuffer8* buffer = nullptr;
    std::uint32_t bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(Vertex));
    EXPECT_EQ(device->createVertexBuffer(bytes, 0, fvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
    std::uint8_t* data = nullptr;
    EXPECT_EQ(buffer->lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), bytes);
    buffer->unlock();
    return buffer;
}

inline Direct3DIndexBuffer8* d3d_test_indices(Direct3DDevice8* device,
                                              const std::vector<std::uint16_t>& indices) {
    Direct3DIndexBuffer8* buffer = nullptr;
    std::uint32_t bytes = static_cast<std::uint32_t>(indices.size() * 2);
    EXPECT_EQ(device->createIndexBuffer(bytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer),
              D3D_OK);
    std::uint8_t* data = nullptr;
    EXPECT_EQ(buffer->lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices.data(), bytes);
    buffer->unlock();
    return buffer;
}

// A managed A8R8G8B8 texture: level 0 from width x height words, rows from
// the top, and each further level of the chain all one word of levelWords
// (as many levels as words follow). The caller releases it.
inline Direct3DTexture8* d3d_test_texture(Direct3DDevice8* device, std::uint32_t width,
                                          std::uint32_t height,
                                          const std::vector<std::uint32_t>& words,
                                          const std::vector<std::uint32_t>& levelWords = {}) {
    Direct3DTexture8* texture = nullptr;
    std::uint32_t levels = 1 + static_cast<std::uint32_t>(levelWords.size());
    EXPECT_EQ(
        device->createTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
        D3D_OK);
    for (std::uint32_t level = 0; texture != nullptr && level < levels; ++level) {
        D3dLockedRect locked{};
        EXPECT_EQ(texture->lockRect(level, &locked, nullptr, 0), D3D_OK);
        std::uint32_t w = width >> level > 0 ? width >> level : 1;
        std::uint32_t h = height >> level > 0 ? height >> level : 1;
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                std::uint32_t word = level == 0 ? words[y * width + x] : levelWords[level - 1];
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4,
                            &word, 4);
            }
        }
        texture->unlockRect(level);
    }
    return texture;
}

// The pixel at (x, y) of the back buffer, 0xAARRGGBB (0 when there is none).
inline std::uint32_t d3d_test_pixel(Direct3DDevice8* device, int x, int y) {
    D3dFrame frame;
    EXPECT_EQ(device->readBackBuffer(&frame), D3D_OK);
    return frame.pixels.empty()
               ? 0
               : frame.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
}

// Whether each channel of two 0xAARRGGBB colours differs by at most tolerance.
inline bool d3d_test_near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) {
            return false;
        }
    }
    return true;
}

inline std::uint32_t d3d_test_rgb(int r, int g, int b) {
    return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b);
}

#define EXPECT_COLOUR_NEAR(actual, expected, tolerance)                                            \
    EXPECT_PRED3(d3d_test_near, actual, expected, tolerance)                                       \
        << std::hex << "0x" << (actual) << " against 0x" << (expected)
