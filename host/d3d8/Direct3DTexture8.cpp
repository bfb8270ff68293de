/*
 * Builds a texture as a chain of surfaces, each half the size of the one before, and passes
 * description, lock and unlock calls to the level asked for. The texture owns its levels and
 * carries the one reference count they share.
 */
#include "host/d3d8/Direct3DTexture8.h"

#include "host/d3d8/Direct3DDevice8.h"

#include <algorithm>

Direct3DBaseTexture8::~Direct3DBaseTexture8() {
    for (Direct3DSurface8* level : levels_) {
        // Levels go with their texture, past their own reference count.
        delete level;
    }
}

std::uint32_t Direct3DBaseTexture8::setLOD(std::uint32_t lod) {
    if (recording()) {
        log("SetLOD(" + std::to_string(lod) + ")");
    }
    std::uint32_t previous = lod_;
    // Only managed textures take a new value; others just report the current one. The value is
    // limited to the last level: 9 on a four-level texture becomes 3. The empty check keeps the
    // subtraction from wrapping.
    if (basePool_ == D3DPOOL_MANAGED && !levels_.empty()) {
        lod_ = std::min(lod, getLevelCount() - 1);
        touch();
    }
    return previous;
}

// Counts the levels down to 1x1; the shorter side stays at 1 while the longer one shrinks. 8x2
// goes to 4x1, 2x1 and 1x1, which makes 4.
std::uint32_t Direct3DTexture8::fullChain(std::uint32_t width, std::uint32_t height) {
    std::uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

Direct3DTexture8::Direct3DTexture8(Direct3DDevice8* device, std::uint32_t width,
                                   std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                   D3dFormat format, D3dPool pool)
    : Direct3DBaseTexture8(device, "Texture", pool), format_(format), usage_(usage), pool_(pool) {
    // A level count of 0 asks for the full chain.
    std::uint32_t count = levels == 0 ? fullChain(width, height) : levels;
    bool recording = device->recording();
    for (std::uint32_t n = 0; n < count; ++n) {
        levels_.push_back(new Direct3DSurface8(this, name() + ".Level" + std::to_string(n),
                                               recording, n, width, height, format, usage, pool));
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

HRESULT Direct3DTexture8::getLevelDesc(std::uint32_t index, D3dSurfaceDesc* desc) {
    Direct3DSurface8* surface = level(index);
    return surface != nullptr ? surface->getDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT Direct3DTexture8::getSurfaceLevel(std::uint32_t index, Direct3DSurface8** surface) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = level(index);
    // For an index without a level the caller's pointer has already been set to null.
    if (*surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The level shares the texture's count, so this is the caller's reference to the surface, and
    // releasing the surface gives it back.
    addRef();
    return D3D_OK;
}

HRESULT Direct3DTexture8::lockRect(std::uint32_t index, D3dLockedRect* locked, const D3dRect* rect,
                                   std::uint32_t flags) {
    Direct3DSurface8* surface = level(index);
    if (surface == nullptr) {
        // Clears the result as the surface's own lockRect does when it refuses.
        if (locked != nullptr) {
            *locked = {0, nullptr};
        }
        return D3DERR_INVALIDCALL;
    }
    return surface->lockRect(locked, rect, flags);
}

HRESULT Direct3DTexture8::unlockRect(std::uint32_t index) {
    Direct3DSurface8* surface = level(index);
    return surface != nullptr ? surface->unlockRect() : D3DERR_INVALIDCALL;
}
