#pragma once

#include "host/d3d8/Direct3DResource8.h"

#include <mutex>
#include <vector>

class Direct3DTexture8;

// A surface: an image surface in system memory, one level of a texture, a
// depth-stencil surface or the device's back buffer and automatic depth
// buffer. Surfaces of render-target and depth usage live in the backend
// ("resident"): they cannot be locked (D3DERR_INVALIDCALL), and the device
// copies their pixels in and out (CopyRects, GetFrontBuffer). All others keep
// their pixels here, rows pitch bytes apart (d3d_pitch), which locks hand out.
//
// A texture's level counts its references with its texture: AddRef and
// Release of the level are those of the texture.
class Direct3DSurface8 final : public Direct3DResource8 {
public:
    enum Kind { IMAGE, LEVEL, DEPTH, BACK_BUFFER, AUTO_DEPTH };

    // A surface of its own (IMAGE, DEPTH, BACK_BUFFER, AUTO_DEPTH).
    Direct3DSurface8(Direct3DDevice8* device, Kind kind, std::uint32_t width, std::uint32_t height,
                     D3dFormat format, std::uint32_t usage, D3dPool pool);
    // Level `level` of a texture.
    Direct3DSurface8(Direct3DTexture8* container, const std::string& name, bool recording,
                     std::uint32_t level, std::uint32_t width, std::uint32_t height,
                     D3dFormat format, std::uint32_t usage, D3dPool pool);

    std::uint32_t addRef() override;
    std::uint32_t release() override;
    void hold() override;
    void drop() override;

    HRESULT getDesc(D3dSurfaceDesc* desc);
    // Rows from the top; rect null for the whole surface, else within it (for
    // DXT on block edges). D3DERR_INVALIDCALL for a resident surface, a
    // rectangle outside, or a second lock.
    HRESULT lockRect(D3dLockedRect* locked, const D3dRect* rect, std::uint32_t flags);
    HRESULT unlockRect();

    Kind kind() const { return kind_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    D3dFormat format() const { return format_; }
    std::uint32_t usage() const { return usage_; }
    D3dPool pool() const { return pool_; }
    std::uint32_t pitch() const;
    bool resident() const;
    Direct3DTexture8* container() const { return container_; }
    std::uint32_t level() const { return level_; }
    // The pixels kept here (made on first use; a resident surface's are the
    // backend's as last fetched). Marking them changed is the caller's.
    std::uint8_t* bytes();

    // The back buffer and automatic depth buffer take the new size of a reset.
    void resize(std::uint32_t width, std::uint32_t height, D3dFormat format);

private:
    Kind kind_;
    Direct3DTexture8* container_ = nullptr;
    std::uint32_t level_ = 0;
    std::uint32_t width_;
    std::uint32_t height_;
    D3dFormat format_;
    std::uint32_t usage_;
    D3dPool pool_;
    std::vector<std::uint8_t> bytes_;
    std::mutex lockGuard_;
    bool locked_ = false;
};
