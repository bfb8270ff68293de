#pragma once

#include <cstdint>

class Direct3DIndexBuffer8;

// A Direct3D buffer of 16-bit indices, always managed and never dynamic; the
// skinned usage word applies as to vertex buffers (VertexBuffer.h).
struct IndexBuffer {
    Direct3DIndexBuffer8* d3dBuffer = nullptr;
    int indexCount = 0;

    IndexBuffer() = default;
    // Three indices per triangle (6 bytes). Without a device, or when the
    // layer refuses, the record stays empty with no indices.
    IndexBuffer(int triangleCount, std::uint32_t usage);
    ~IndexBuffer();
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;

    // False without a buffer or when the layer refuses.
    bool lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
    bool unlock();
    void release();
};
