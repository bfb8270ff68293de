#pragma once

#include <cstdint>

class Direct3DVertexBuffer8;

// The skinned usage word: the usage mesh sections pass for buffers of skinned
// meshes. Usage bits shared with it become D3DUSAGE_SOFTWAREPROCESSING, so
// such buffers are processed in software, until a device with at least 3
// vertex blend matrices sets it to 0 (RenderDriver::createDevice). A new
// driver starts it again at 0x80000000. Game thread.
extern std::uint32_t rnd_skinned_usage;

// The usage after the skinned replacement.
std::uint32_t rnd_skinned_replaced(std::uint32_t usage);

// Bytes per vertex of a format the renderer makes: 4 each for diffuse,
// point size and specular, 12 for a normal, 8 per texture coordinate set, and
// the position: 16 with bit 2 (XYZRHW, XYZB1), else 20 with bit 3 (XYZB2),
// else 12 for XYZ, else 0.
int rnd_vertex_stride(std::uint32_t fvf);

// A Direct3D vertex buffer with its vertex count, stride and format. The pool
// follows the usage: DYNAMIC with WRITEONLY goes to the default pool as it
// is; DYNAMIC alone loses DYNAMIC and, like everything else, goes managed.
// Buffers are made on the game thread and filled there or on the job worker.
struct VertexBuffer {
    Direct3DVertexBuffer8* d3dBuffer = nullptr;
    int vertexCount = 0;
    int stride = 0;
    std::uint32_t fvf = 0;

    VertexBuffer() = default;
    // An empty record, then create; stride and format are kept whatever
    // create answered.
    VertexBuffer(int count, std::uint32_t format, std::uint32_t usage);
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    // Releases a buffer already held, then makes count vertices of the
    // format. False without a device or when the layer refuses (the count is
    // then kept as it was).
    bool create(int count, std::uint32_t format, std::uint32_t usage);
    // False without a buffer or when the layer refuses.
    bool lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
    bool unlock();
    // Releases the buffer; the record stays empty.
    void release();
};
