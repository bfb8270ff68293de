/*
 * Creates, locks and releases Direct3D vertex buffers, working out the byte size from the vertex
 * format. Creation drops any buffer already held, picks the memory pool from the usage bits, swaps
 * the skinned bit for software processing and only then calls the device. Locking and unlocking go
 * through the shared buffer helpers, which answer false when no buffer is held.
 */
#include "render/d3d8/VertexBuffer.h"

#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/rnd_device_objects.h"

std::uint32_t rnd_skinned_usage = 0x80000000u;

std::uint32_t rnd_skinned_replaced(std::uint32_t usage) {
    // With the word at 0x80000000, usage 0x80000008 becomes 0x18; with the word at 0 the test
    // never holds and usage passes unchanged.
    if ((usage & rnd_skinned_usage) != 0) {
        usage = (usage & ~rnd_skinned_usage) | D3DUSAGE_SOFTWAREPROCESSING;
    }
    return usage;
}

int rnd_vertex_stride(std::uint32_t fvf) {
    int stride = 0;
    stride += (fvf & D3DFVF_DIFFUSE) != 0 ? 4 : 0;
    stride += (fvf & D3DFVF_NORMAL) != 0 ? 12 : 0;
    stride += (fvf & D3DFVF_PSIZE) != 0 ? 4 : 0;
    stride += (fvf & D3DFVF_SPECULAR) != 0 ? 4 : 0;
    // Every coordinate set counts as two floats. Position, normal and one set give 12 + 12 + 8 =
    // 32.
    stride += 8 * static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    // The order matters: XYZB1 is 0x6 and also contains the XYZ bit, so testing XYZ first would
    // give 12 instead of 16.
    if ((fvf & 0x4) != 0) {
        stride += 16;
    } else if ((fvf & 0x8) != 0) {
        stride += 20;
    } else if ((fvf & D3DFVF_XYZ) != 0) {
        stride += 12;
    }
    return stride;
}

VertexBuffer::VertexBuffer(int count, std::uint32_t format, std::uint32_t usage) {
    create(count, format, usage);
    // Set again here because create returns before setting them when there is no device or the
    // count is negative.
    stride = rnd_vertex_stride(format);
    fvf = format;
}

VertexBuffer::~VertexBuffer() {
    release();
}

bool VertexBuffer::create(int count, std::uint32_t format, std::uint32_t usage) {
    release();
    if (rnd_device == nullptr || count < 0) {
        return false;
    }
    stride = rnd_vertex_stride(format);
    fvf = format;
    D3dPool pool = D3DPOOL_MANAGED;
    // Direct3D does not allow DYNAMIC in the managed pool, so one of the two has to give way.
    if ((usage & D3DUSAGE_DYNAMIC) != 0) {
        if ((usage & D3DUSAGE_WRITEONLY) != 0) {
            pool = D3DPOOL_DEFAULT;
        } else {
            usage &= ~D3DUSAGE_DYNAMIC;
        }
    }
    usage = rnd_skinned_replaced(usage);
    Direct3DVertexBuffer8* made = nullptr;
    // Multiplied in 64 bits so that a large count is refused instead of wrapping: 200000000 x 32
    // is 6400000000, beyond 0xFFFFFFFF.
    std::uint64_t bytes = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(stride);
    if (bytes > 0xFFFFFFFFu ||
        d3d_failed(rnd_device->createVertexBuffer(static_cast<std::uint32_t>(bytes), usage, format,
                                                  pool, &made))) {
        return false;
    }
    d3dBuffer = made;
    vertexCount = count;
    return true;
}

bool VertexBuffer::lock(std::uint32_t offset, std::uint32_t size, void** data,
                        std::uint32_t flags) {
    return rnd_lock_buffer(d3dBuffer, offset, size, data, flags);
}

bool VertexBuffer::unlock() {
    return rnd_unlock_buffer(d3dBuffer);
}

void VertexBuffer::release() {
    rnd_release_object(d3dBuffer);
}
