/*
 * Decodes an image file held in memory into a Direct3D texture with one mip level and wraps it in
 * a new DeviceTexture; bad arguments, a missing device or a failed load give null.
 */
#include "render/RenderTexture.h"

#include "host/d3d8/d3d8_types.h"
#include "host/d3dx/d3dx_surface.h"
#include "host/d3dx/d3dx_texture.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/RenderDriver.h"

namespace {

// Triangle filtering with dithering (D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER).
constexpr std::uint32_t kFileFilter = 0x80004;

} // namespace

DeviceTexture* rnd_create_texture_from_file(const void* data, int size, int formatIndex) {
    if (rnd_driver == nullptr || rnd_driver->device() == nullptr || data == nullptr || size <= 0 ||
        formatIndex < 0 || formatIndex >= RND_TEXTURE_FORMAT_COUNT) {
        return nullptr;
    }
    // Direct3D 8 accepts render targets in the default pool only. The other formats use the
    // managed pool, whose contents the runtime restores after a device reset.
    bool target = formatIndex == RND_FORMAT_RENDER_TARGET;
    Direct3DTexture8* texture = nullptr;
    HRESULT result = d3dx_create_texture_from_file_in_memory_ex(
        rnd_driver->device(), data, static_cast<std::size_t>(size), 0, 0, 1,
        target ? D3DUSAGE_RENDERTARGET : 0u, rnd_driver->textureFormat(formatIndex),
        target ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, kFileFilter, D3DX_DEFAULT, 0, nullptr, nullptr,
        &texture);
    if (d3d_failed(result) || texture == nullptr) {
        return nullptr;
    }
    return new DeviceTexture(texture, formatIndex);
}
