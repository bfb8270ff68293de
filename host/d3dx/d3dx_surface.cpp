/*
 * Copies rectangles of pixels into a surface, converting formats on the way. Both loaders check
 * their arguments, have read_rect unpack the source into a vector of 0xAARRGGBB words, and pass
 * that to store, which applies the colour key and writes the target's format. The words are a full
 * copy, so a source surface is already unlocked when the target is locked. Nothing is stretched:
 * source and target rectangles are matched at their top left corners.
 */
#include "host/d3dx/d3dx_surface.h"

#include "host/d3d8/Direct3DSurface8.h"
#include "host/d3d8/d3d8_pixels.h"

#include <algorithm>
#include <vector>

namespace {

// x2 and y2 are exclusive, so an empty rectangle fails. The signs are tested first, which makes
// the casts to unsigned sound.
bool rect_inside(const D3dRect& r, std::uint32_t width, std::uint32_t height) {
    return r.x1 >= 0 && r.y1 >= 0 && r.x1 < r.x2 && r.y1 < r.y2 &&
           static_cast<std::uint32_t>(r.x2) <= width && static_cast<std::uint32_t>(r.y2) <= height;
}

D3dRect whole(std::uint32_t width, std::uint32_t height) {
    return {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

// Source pixels (width x height words) into the target's rectangle.
HRESULT store(Direct3DSurface8* target, const D3dRect* targetRect,
              const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height,
              std::uint32_t colourKey) {
    D3dRect r = targetRect != nullptr ? *targetRect : whole(target->width(), target->height());
    if (!rect_inside(r, target->width(), target->height())) {
        return D3DERR_INVALIDCALL;
    }
    D3dFormat format = target->format();
    D3dLockedRect locked{};
    // The whole surface is locked rather than the rectangle, so the offsets below are counted from
    // the surface's own corner.
    HRESULT result = target->lockRect(&locked, nullptr, 0);
    if (d3d_failed(result)) {
        return result;
    }
    auto* bits = static_cast<std::uint8_t*>(locked.bits);
    const std::uint32_t pitch = static_cast<std::uint32_t>(locked.pitch);
    // Takes target coordinates and gives the word to store there. With r.x1 = 8 and a source 4
    // wide, x = 11 reads source column 3 and x = 12 gives 0.
    auto source = [&](std::int32_t x, std::int32_t y) {
        std::uint32_t sx = static_cast<std::uint32_t>(x - r.x1);
        std::uint32_t sy = static_cast<std::uint32_t>(y - r.y1);
        if (sx >= width || sy >= height) {
            return 0u;
        }
        std::uint32_t p = pixels[static_cast<std::size_t>(sy) * width + sx];
        // All 32 bits are compared, alpha included: key 0xFF00FF00 leaves 0x8000FF00 alone. A key
        // of 0 means no key.
        return colourKey != 0 && p == colourKey ? 0u : p;
    };
    if (d3d_is_dxt(format)) {
        // Only the blocks the rectangle touches are encoded again.
        std::uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        // The division rounds the start down to a block edge: x1 = 2 and x2 = 6 visit blocks 0 and
        // 1.
        for (std::int32_t by = r.y1 / 4; by * 4 < r.y2; ++by) {
            for (std::int32_t bx = r.x1 / 4; bx * 4 < r.x2; ++bx) {
                std::uint8_t* block = bits + static_cast<std::size_t>(by) * pitch +
                                      static_cast<std::size_t>(bx) * blockBytes;
                std::uint32_t texels[16];
                // A block is encoded as a unit, so its present texels are decoded first; those
                // outside the rectangle then go back in with their old colours instead of being
                // lost.
                d3d_dxt_decode(format, block, texels);
                for (int i = 0; i < 16; ++i) {
                    std::int32_t x = bx * 4 + i % 4;
                    std::int32_t y = by * 4 + i / 4;
                    if (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2) {
                        texels[i] = source(x, y);
                    }
                }
                d3d_dxt_encode(format, texels, block);
            }
        }
    } else {
        std::uint32_t size = d3d_bytes_per_pixel(format);
        for (std::int32_t y = r.y1; y < r.y2; ++y) {
            for (std::int32_t x = r.x1; x < r.x2; ++x) {
                d3d_pixel_write(format,
                                bits + static_cast<std::size_t>(y) * pitch +
                                    static_cast<std::size_t>(x) * size,
                                source(x, y));
            }
        }
    }
    // The unlock's result is the result of the whole store.
    return target->unlockRect();
}

// The pixels of a rectangle of memory in a format, as words.
bool read_rect(const std::uint8_t* bits, D3dFormat format, std::uint32_t pitch, const D3dRect& r,
               std::vector<std::uint32_t>* pixels) {
    std::uint32_t width = static_cast<std::uint32_t>(r.x2 - r.x1);
    std::uint32_t height = static_cast<std::uint32_t>(r.y2 - r.y1);
    if (d3d_is_dxt(format)) {
        // The reader starts at a block's first texel, so the rectangle's left and top must be
        // multiples of 4. Its right and bottom may fall inside a block.
        if (r.x1 % 4 != 0 || r.y1 % 4 != 0) {
            return false;
        }
        std::uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        bits += static_cast<std::size_t>(r.y1 / 4) * pitch +
                static_cast<std::size_t>(r.x1 / 4) * blockBytes;
    } else {
        bits += static_cast<std::size_t>(r.y1) * pitch +
                static_cast<std::size_t>(r.x1) * d3d_bytes_per_pixel(format);
    }
    // Sized beforehand because the reader is handed a bare pointer to fill.
    pixels->assign(static_cast<std::size_t>(width) * height, 0);
    return d3d_surface_read(format, bits, pitch, width, height, pixels->data());
}

} // namespace

// The unnamed parameters are the palettes, which are ignored. Bare memory has no size of its own,
// so the source rectangle is required here, and the caller must supply memory reaching down to y2.
// The pitch must hold a row of at least x2 pixels, since x1 and x2 count from the start of the
// row.
HRESULT d3dx_load_surface_from_memory(Direct3DSurface8* target, const void*,
                                      const D3dRect* targetRect, const void* source,
                                      D3dFormat sourceFormat, std::uint32_t sourcePitch,
                                      const void*, const D3dRect* sourceRect, std::uint32_t filter,
                                      std::uint32_t colourKey) {
    if (target == nullptr || source == nullptr || sourceRect == nullptr ||
        filter != D3DX_FILTER_NONE || !d3d_pixel_format_known(sourceFormat) || sourceRect->x1 < 0 ||
        sourceRect->y1 < 0 || sourceRect->x1 >= sourceRect->x2 ||
        sourceRect->y1 >= sourceRect->y2 ||
        sourcePitch < d3d_pitch(sourceFormat, static_cast<std::uint32_t>(sourceRect->x2))) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<std::uint32_t> pixels;
    if (!read_rect(static_cast<const std::uint8_t*>(source), sourceFormat, sourcePitch, *sourceRect,
                   &pixels)) {
        return D3DERR_INVALIDCALL;
    }
    return store(target, targetRect, pixels,
                 static_cast<std::uint32_t>(sourceRect->x2 - sourceRect->x1),
                 static_cast<std::uint32_t>(sourceRect->y2 - sourceRect->y1), colourKey);
}

HRESULT d3dx_load_surface_from_surface(Direct3DSurface8* target, const void*,
                                       const D3dRect* targetRect, Direct3DSurface8* source,
                                       const void*, const D3dRect* sourceRect, std::uint32_t filter,
                                       std::uint32_t colourKey) {
    // Source and target must be different surfaces, even if the rectangles would not overlap.
    if (target == nullptr || source == nullptr || target == source || filter != D3DX_FILTER_NONE) {
        return D3DERR_INVALIDCALL;
    }
    D3dRect r = sourceRect != nullptr ? *sourceRect : whole(source->width(), source->height());
    if (!rect_inside(r, source->width(), source->height())) {
        return D3DERR_INVALIDCALL;
    }
    D3dLockedRect locked{};
    HRESULT result = source->lockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (d3d_failed(result)) {
        return result;
    }
    std::vector<std::uint32_t> pixels;
    bool read = read_rect(static_cast<const std::uint8_t*>(locked.bits), source->format(),
                          static_cast<std::uint32_t>(locked.pitch), r, &pixels);
    // Unlocked before the read's outcome is looked at, so a failed read does not leave the source
    // locked.
    source->unlockRect();
    if (!read) {
        return D3DERR_INVALIDCALL;
    }
    // The size passed on is the source rectangle's; a smaller target rectangle crops it, and a
    // larger one is padded with zeros.
    return store(target, targetRect, pixels, static_cast<std::uint32_t>(r.x2 - r.x1),
                 static_cast<std::uint32_t>(r.y2 - r.y1), colourKey);
}
