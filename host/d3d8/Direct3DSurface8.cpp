/*
 * Keeps a surface's pixels and hands them out through locks. A lock is checked for residence,
 * format and rectangle, then marks the surface locked and points into the byte store, which is
 * allocated at first need. The unlock clears the mark and raises the change count that tells a
 * backend its copy is stale. A surface inside a texture passes its reference counting, and its
 * change marks as well, on to that texture.
 */
#include "host/d3d8/Direct3DSurface8.h"

#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_names.h"
#include "host/d3d8/d3d8_pixels.h"

namespace {

bool resident_usage(std::uint32_t usage) {
    return (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
}

} // namespace

Direct3DSurface8::Direct3DSurface8(Direct3DDevice8* device, Kind kind, std::uint32_t width,
                                   std::uint32_t height, D3dFormat format, std::uint32_t usage,
                                   D3dPool pool)
    : Direct3DResource8(device, "Surface"), kind_(kind), width_(width), height_(height),
      format_(format), usage_(usage), pool_(pool) {}

// The texture is kept as a plain pointer without a reference: it owns its levels and deletes them,
// so a counted reference back would keep it alive forever.
Direct3DSurface8::Direct3DSurface8(Direct3DTexture8* container, const std::string& name,
                                   bool recording, std::uint32_t level, std::uint32_t width,
                                   std::uint32_t height, D3dFormat format, std::uint32_t usage,
                                   D3dPool pool)
    : Direct3DResource8(name, recording), kind_(LEVEL), container_(container), level_(level),
      width_(width), height_(height), format_(format), usage_(usage), pool_(pool) {}

std::uint32_t Direct3DSurface8::addRef() {
    // Forwarding means that a caller holding just a level keeps the whole texture alive.
    return container_ != nullptr ? container_->addRef() : Direct3DResource8::addRef();
}

std::uint32_t Direct3DSurface8::release() {
    // The texture's last release deletes this level too, so nothing here may use a member after
    // the call.
    return container_ != nullptr ? container_->release() : Direct3DResource8::release();
}

void Direct3DSurface8::hold() {
    if (container_ != nullptr) {
        container_->hold();
    } else {
        Direct3DResource8::hold();
    }
}

void Direct3DSurface8::drop() {
    if (container_ != nullptr) {
        container_->drop();
    } else {
        Direct3DResource8::drop();
    }
}

std::uint32_t Direct3DSurface8::pitch() const {
    return d3d_pitch(format_, width_);
}

bool Direct3DSurface8::resident() const {
    // The kind alone decides for depth and back buffers; images and texture levels are resident
    // only through their usage flags.
    return kind_ == DEPTH || kind_ == BACK_BUFFER || kind_ == AUTO_DEPTH || resident_usage(usage_);
}

std::uint8_t* Direct3DSurface8::bytes() {
    std::size_t size = d3d_surface_size(format_, width_, height_);
    // The sizes differ at first use and after resize; the store is then made anew, filled with
    // zeros. Otherwise the same memory is returned and its pixels are kept.
    if (bytes_.size() != size) {
        bytes_.assign(size, 0);
    }
    return bytes_.data();
}

void Direct3DSurface8::resize(std::uint32_t width, std::uint32_t height, D3dFormat format) {
    width_ = width;
    height_ = height;
    format_ = format;
    // Dropping the bytes makes the next bytes() call start from zeros, even if the new size equals
    // the old.
    bytes_.clear();
}

HRESULT Direct3DSurface8::getDesc(D3dSurfaceDesc* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {format_,
             D3DRTYPE_SURFACE,
             usage_,
             pool_,
             d3d_surface_size(format_, width_, height_),
             D3DMULTISAMPLE_NONE,
             width_,
             height_};
    return D3D_OK;
}

HRESULT Direct3DSurface8::lockRect(D3dLockedRect* locked, const D3dRect* rect,
                                   std::uint32_t flags) {
    if (recording()) {
        log("LockRect(" + d3d_rect_text(rect) + ", " + std::to_string(flags) + ")");
    }
    if (locked == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *locked = {0, nullptr};
    // The result was cleared just above, so each refusal from here on leaves the caller a null
    // pointer and pitch 0.
    if (resident() || !d3d_pixel_format_known(format_)) {
        return D3DERR_INVALIDCALL;
    }
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    if (rect != nullptr) {
        // The signs are tested before the casts, since a negative edge would turn into a huge
        // unsigned number. Empty and reversed rectangles are refused as well.
        bool inside = rect->x1 >= 0 && rect->y1 >= 0 && rect->x1 < rect->x2 &&
                      rect->y1 < rect->y2 && static_cast<std::uint32_t>(rect->x2) <= width_ &&
                      static_cast<std::uint32_t>(rect->y2) <= height_;
        // The offset below counts whole 4x4 blocks, so a corner at x 2 would be rounded down to
        // the block at 0.
        bool onBlocks = !d3d_is_dxt(format_) || (rect->x1 % 4 == 0 && rect->y1 % 4 == 0);
        if (!inside || !onBlocks) {
            return D3DERR_INVALIDCALL;
        }
        x = static_cast<std::uint32_t>(rect->x1);
        y = static_cast<std::uint32_t>(rect->y1);
    }
    std::lock_guard<std::mutex> hold(lockGuard_);
    if (locked_) {
        return D3DERR_INVALIDCALL;
    }
    std::uint8_t* base = bytes();
    std::uint32_t rowBytes = pitch();
    // For DXT a row is a row of blocks: x 8, y 4 in DXT1 is one pitch plus 2 * 8 = 16 bytes.
    // Otherwise x 3, y 2 at 4 bytes per pixel is two pitches plus 12.
    std::size_t offset =
        d3d_is_dxt(format_)
            ? std::size_t{y / 4} * rowBytes + x / 4 * (format_ == D3DFMT_DXT1 ? 8u : 16u)
            : std::size_t{y} * rowBytes + x * d3d_bytes_per_pixel(format_);
    locked_ = true;
    *locked = {static_cast<std::int32_t>(rowBytes), base + offset};
    return D3D_OK;
}

HRESULT Direct3DSurface8::unlockRect() {
    if (recording()) {
        log("UnlockRect()");
    }
    std::lock_guard<std::mutex> hold(lockGuard_);
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    touch();
    // A backend may watch the texture's count instead of the level's, so both are raised.
    if (container_ != nullptr) {
        container_->touch();
    }
    return D3D_OK;
}
