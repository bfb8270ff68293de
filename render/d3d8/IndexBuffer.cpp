/*
 * Creates and owns a managed Direct3D buffer of 16-bit indices, and passes locking, unlocking and
 * release on to helpers shared with other device objects.
 */
#include "render/d3d8/IndexBuffer.h"

#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/VertexBuffer.h"
#include "render/d3d8/rnd_device_objects.h"

IndexBuffer::IndexBuffer(int triangleCount, std::uint32_t usage) {
    // The upper limit, 357913941 triangles, keeps the size of 6 bytes each within a signed int.
    if (rnd_device == nullptr || triangleCount <= 0 || triangleCount > 0x7FFFFFFF / 6) {
        return;
    }
    // Direct3D refuses dynamic usage in the managed pool, so that bit is removed before the buffer
    // is created.
    usage = rnd_skinned_replaced(usage & ~D3DUSAGE_DYNAMIC);
    Direct3DIndexBuffer8* made = nullptr;
    if (d3d_failed(rnd_device->createIndexBuffer(static_cast<std::uint32_t>(triangleCount) * 6,
                                                 usage, D3DFMT_INDEX16, D3DPOOL_MANAGED, &made))) {
        return;
    }
    // The members are set only after success, so a failed creation leaves an index count of 0.
    d3dBuffer = made;
    indexCount = triangleCount * 3;
}

IndexBuffer::~IndexBuffer() {
    release();
}

bool IndexBuffer::lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) {
    return rnd_lock_buffer(d3dBuffer, offset, size, data, flags);
}

bool IndexBuffer::unlock() {
    return rnd_unlock_buffer(d3dBuffer);
}

void IndexBuffer::release() {
    rnd_release_object(d3dBuffer);
}
