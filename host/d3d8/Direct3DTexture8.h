#pragma once

#include "host/d3d8/Direct3DSurface8.h"

#include <vector>

// A texture: a chain of levels, each half the size of the one before (at
// least 1), each a surface (Direct3DSurface8). Level of detail (SetLOD) is
// the first level drawn; only managed textures keep it.
class Direct3DBaseTexture8 : public Direct3DResource8 {
public:
    std::uint32_t setLOD(std::uint32_t lod);
    std::uint32_t getLOD() const { return lod_; }
    std::uint32_t getLevelCount() const { return static_cast<std::uint32_t>(levels_.size()); }

protected:
    Direct3DBaseTexture8(Direct3DDevice8* device, const char* kind, D3dPool pool)
        : Direct3DResource8(device, kind), basePool_(pool) {}
    ~Direct3DBaseTexture8() override;

    std::vector<Direct3DSurface8*> levels_;

private:
    D3dPool basePool_;
    std::uint32_t lod_ = 0;
};

class Direct3DTexture8 final : public Direct3DBaseTexture8 {
public:
    // levels 0: the whole chain down to 1 x 1. Recording follows the device.
    Direct3DTexture8(Direct3DDevice8* device, std::uint32_t width, std::uint32_t height,
                     std::uint32_t levels, std::uint32_t usage, D3dFormat format, D3dPool pool);

    HRESULT getLevelDesc(std::uint32_t level, D3dSurfaceDesc* desc);
    // The level with one more reference (the texture's).
    HRESULT getSurfaceLevel(std::uint32_t level, Direct3DSurface8** surface);
    HRESULT lockRect(std::uint32_t level, D3dLockedRect* locked, const D3dRect* rect,
                     std::uint32_t flags);
    HRESULT unlockRect(std::uint32_t level);

    // The level, without a reference; null past the last.
    Direct3DSurface8* level(std::uint32_t index) const {
        return index < levels_.size() ? levels_[index] : nullptr;
    }
    D3dFormat format() const { return format_; }
    std::uint32_t usage() const { return usage_; }
    D3dPool pool() const { return pool_; }

    // The number of levels a chain of that size has.
    static std::uint32_t fullChain(std::uint32_t width, std::uint32_t height);

private:
    D3dFormat format_;
    std::uint32_t usage_;
    D3dPool pool_;
};
