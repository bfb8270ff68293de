/*
 * Turns an image file in memory into a filled texture with its mip levels. The entry point decodes
 * the file, creates the texture, applies the colour key, and scales the pixels to the texture's
 * size if they differ. It then walks the levels from largest to smallest, where halved derives
 * each level's words from the previous ones and fill_level stores them. The words stay 0xAARRGGBB
 * throughout; conversion to the texture's format happens in the surface loader.
 */
#include "host/d3dx/d3dx_texture.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3dx/d3dx_surface.h"

#include <vector>

namespace {

bool is_default(std::uint32_t value) {
    return value == 0 || value == D3DX_DEFAULT;
}

// The image at another size, each pixel the nearest of the source.
std::vector<std::uint32_t> scaled(const D3dxImage& image, std::uint32_t width,
                                  std::uint32_t height) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        // The product is taken in 64 bits so that it cannot overflow. The quotient rounds down and
        // stays below image.height: from 4 rows to 8, row 5 reads row 2.
        std::uint32_t sy = static_cast<std::uint32_t>(std::uint64_t{y} * image.height / height);
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t sx = static_cast<std::uint32_t>(std::uint64_t{x} * image.width / width);
            out[static_cast<std::size_t>(y) * width + x] =
                image.pixels[static_cast<std::size_t>(sy) * image.width + sx];
        }
    }
    return out;
}

// The next level: each pixel the average of the (up to) 2 x 2 it covers.
std::vector<std::uint32_t> halved(const std::vector<std::uint32_t>& pixels, std::uint32_t width,
                                  std::uint32_t height, std::uint32_t* newWidth,
                                  std::uint32_t* newHeight) {
    // An odd size rounds down and its last row or column is not read: width 5 gives 2, made from
    // columns 0 to 3. A size of 1 stays 1.
    std::uint32_t w = width > 1 ? width / 2 : 1;
    std::uint32_t h = height > 1 ? height / 2 : 1;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t sum[4] = {};
            std::uint32_t count = 0;
            for (std::uint32_t dy = 0; dy < 2; ++dy) {
                for (std::uint32_t dx = 0; dx < 2; ++dx) {
                    std::uint32_t sx = x * 2 + dx;
                    std::uint32_t sy = y * 2 + dy;
                    // This happens when a side is already 1; count is then 2 or 1 instead of 4,
                    // and the average stays right.
                    if (sx >= width || sy >= height) {
                        continue;
                    }
                    std::uint32_t p = pixels[static_cast<std::size_t>(sy) * width + sx];
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p >> (8 * c) & 0xFF;
                    }
                    ++count;
                }
            }
            std::uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                // Half of count is added to round to nearest: 255, 255, 0 and 0 sum to 510, and
                // (510 + 2) / 4 is 128. The result never exceeds 255, so it cannot spill into the
                // next channel.
                p |= (sum[c] + count / 2) / count << (8 * c);
            }
            out[static_cast<std::size_t>(y) * w + x] = p;
        }
    }
    *newWidth = w;
    *newHeight = h;
    return out;
}

// One level from words; render targets through an image surface.
HRESULT fill_level(Direct3DDevice8* device, Direct3DTexture8* texture, std::uint32_t level,
                   const std::vector<std::uint32_t>& pixels, std::uint32_t width,
                   std::uint32_t height) {
    // getSurfaceLevel hands over a reference, which is released at the end whichever way the
    // filling goes.
    Direct3DSurface8* surface = nullptr;
    HRESULT result = texture->getSurfaceLevel(level, &surface);
    if (d3d_failed(result)) {
        return result;
    }
    const D3dRect rect = {0, 0, static_cast<std::int32_t>(width),
                          static_cast<std::int32_t>(height)};
    if (!surface->resident()) {
        result =
            d3dx_load_surface_from_memory(surface, nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8,
                                          width * 4, nullptr, &rect, D3DX_FILTER_NONE, 0);
    } else {
        // The image surface takes the level's own format because CopyRects does not convert. The
        // loader does the conversion into the image, and the copy then moves finished pixels.
        Direct3DSurface8* image = nullptr;
        result = device->createImageSurface(width, height, surface->format(), &image);
        if (!d3d_failed(result)) {
            result = d3dx_load_surface_from_memory(image, nullptr, nullptr, pixels.data(),
                                                   D3DFMT_A8R8G8B8, width * 4, nullptr, &rect,
                                                   D3DX_FILTER_NONE, 0);
            if (!d3d_failed(result)) {
                result = device->copyRects(image, nullptr, 0, surface, nullptr);
            }
            image->release();
        }
    }
    surface->release();
    return result;
}

} // namespace

HRESULT d3dx_create_texture_from_file_in_memory_ex(Direct3DDevice8* device, const void* data,
                                                   std::size_t size, std::uint32_t width,
                                                   std::uint32_t height, std::uint32_t mipLevels,
                                                   std::uint32_t usage, D3dFormat format,
                                                   D3dPool pool, std::uint32_t, std::uint32_t,
                                                   std::uint32_t colourKey, D3dxImageInfo* info,
                                                   void*, Direct3DTexture8** texture) {
    // Cleared before any check, so the early returns below leave null behind.
    if (texture != nullptr) {
        *texture = nullptr;
    }
    if (device == nullptr || data == nullptr || size == 0 || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3dCaps8 caps = {};
    device->getDeviceCaps(&caps);
    D3dxImage image;
    // The device's limits apply to the file's own size here. A requested width or height is left
    // for createTexture to judge.
    HRESULT result =
        d3dx_decode_image(data, size, caps.maxTextureWidth, caps.maxTextureHeight, &image);
    if (d3d_failed(result)) {
        return result;
    }
    // Describes the file, not the texture: the size is the one before scaling. It is filled in
    // before the texture is made, so it is set even if creation then fails.
    if (info != nullptr) {
        *info = {image.width, image.height, 1, 1, image.format, D3DRTYPE_TEXTURE, image.fileFormat};
    }
    std::uint32_t w = is_default(width) ? image.width : width;
    std::uint32_t h = is_default(height) ? image.height : height;
    // Counted from the final size, after the defaults for width and height are settled.
    std::uint32_t levels = is_default(mipLevels) ? Direct3DTexture8::fullChain(w, h) : mipLevels;
    D3dFormat made = format == D3DFMT_UNKNOWN ? image.format : format;
    Direct3DTexture8* created = nullptr;
    result = device->createTexture(w, h, levels, usage, made, pool, &created);
    if (d3d_failed(result)) {
        return result;
    }
    // The key must be applied before scaling and averaging: a blended pixel would no longer equal
    // it. That is why fill_level passes a key of 0.
    if (colourKey != 0) {
        for (std::uint32_t& p : image.pixels) {
            p = p == colourKey ? 0u : p;
        }
    }
    // At equal size the vector is moved, not copied, so image.pixels must not be used after this.
    std::vector<std::uint32_t> pixels =
        w == image.width && h == image.height ? std::move(image.pixels) : scaled(image, w, h);
    // The count is asked of the texture itself rather than taken from levels.
    for (std::uint32_t level = 0; level < created->getLevelCount(); ++level) {
        if (level > 0) {
            // w and h go in by value and come back as the new size, so they match pixels when the
            // level is filled.
            pixels = halved(pixels, w, h, &w, &h);
        }
        result = fill_level(device, created, level, pixels, w, h);
        if (d3d_failed(result)) {
            // Drops the half-filled texture; *texture is still null, as it is set after the last
            // level succeeds.
            created->release();
            return result;
        }
    }
    *texture = created;
    return D3D_OK;
}
