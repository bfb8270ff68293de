// Device textures and the screen read back: createTexture, the front-buffer
// capture and screenshots.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "platform/sys_file.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/rnd_device_objects.h"

#include <vector>

namespace {

// Bytes before the first pixel; the fields not set in saveScreenshot stay zero.
constexpr int RND_TGA_HEADER = 18;

// Writes the low byte first, as TGA stores its 16-bit fields: 1024 (0x0400) becomes 00 04. Bits
// above the low 16 are dropped.
void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

// Bad sizes, a negative level count, an index outside the format table or a missing device give
// null before Direct3D is called. A level count of 0 passes, and Direct3D then makes the full mip
// chain.
DeviceTexture* RenderDriver::createTexture(int width, int height, int levels, std::uint32_t flags,
                                           int formatIndex) {
    if (d3dDevice == nullptr || formatIndex < 0 || formatIndex >= RND_TEXTURE_FORMAT_COUNT ||
        width <= 0 || height <= 0 || levels < 0) {
        return nullptr;
    }
    std::uint32_t usage = 0;
    // Bit 0 of flags picks the default pool for ordinary textures. Render targets and depth
    // textures ignore it, because Direct3D 8 accepts those usages only in the default pool.
    D3dPool pool = (flags & 1) != 0 ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    if (formatIndex == RND_FORMAT_RENDER_TARGET) {
        usage = D3DUSAGE_RENDERTARGET;
        pool = D3DPOOL_DEFAULT;
    } else if (formatIndex == RND_FORMAT_DEPTH) {
        usage = D3DUSAGE_DEPTHSTENCIL;
        pool = D3DPOOL_DEFAULT;
    }
    D3dFormat format = textureFormats[formatIndex];
    auto create = [&](Direct3DTexture8** texture) {
        return d3dDevice->createTexture(
            static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
            static_cast<std::uint32_t>(levels), usage, format, pool, texture);
    };
    Direct3DTexture8* texture = nullptr;
    // A first failure is answered by emptying video memory of managed resources and trying once
    // more with the same arguments; a second failure gives up.
    if (d3d_failed(create(&texture))) {
        // Room for it: every managed resource leaves video memory.
        d3dDevice->resourceManagerDiscardBytes(0);
        if (d3d_failed(create(&texture))) {
            return nullptr;
        }
    }
    return new DeviceTexture(texture, formatIndex);
}

// On success the surface stays locked and held in capture, so the returned pointer is good only
// until releaseCapture. While one capture is held, another call returns null.
void* RenderDriver::captureFrontBuffer() {
    if (d3dDevice == nullptr || capture != nullptr) {
        return nullptr;
    }
    D3dDisplayMode mode = {};
    if (d3d_failed(d3dDevice->getDisplayMode(&mode)) ||
        d3d_failed(
            d3dDevice->createImageSurface(mode.width, mode.height, D3DFMT_A8R8G8B8, &capture))) {
        capture = nullptr;
        return nullptr;
    }
    D3dLockedRect locked = {};
    if (d3d_failed(d3dDevice->getFrontBuffer(capture)) ||
        d3d_failed(capture->lockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        // Reached when the copy or the lock failed, so there is no lock to undo. Clearing capture
        // lets a later call try again.
        rnd_release_object(capture);
        return nullptr;
    }
    return locked.bits;
}

void RenderDriver::releaseCapture() {
    if (capture != nullptr) {
        capture->unlockRect();
        rnd_release_object(capture);
    }
}

// Returns 1 only when the whole file was written, else 0.
int RenderDriver::saveScreenshot(const char* fileName) {
    if (d3dDevice == nullptr || fileName == nullptr) {
        return 0;
    }
    D3dDisplayMode mode = {};
    if (d3d_failed(d3dDevice->getDisplayMode(&mode))) {
        return 0;
    }
    const auto* pixels = static_cast<const std::uint8_t*>(captureFrontBuffer());
    if (pixels == nullptr) {
        return 0;
    }
    const std::size_t width = mode.width;
    const std::size_t height = mode.height;
    // Three bytes per pixel after the header: 640 x 480 gives 18 + 921600 = 921618 bytes.
    std::vector<std::uint8_t> file(RND_TGA_HEADER + width * height * 3, 0);
    file[2] = 2; // uncompressed true colour
    put16(&file[12], mode.width);
    put16(&file[14], mode.height);
    file[16] = 24;
    file[17] = 0x20; // rows from the top
    std::uint8_t* out = &file[RND_TGA_HEADER];
    // Each captured pixel's blue, green and red bytes, rows width x 4 apart.
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + y * width * 4;
        for (std::size_t x = 0; x < width; ++x) {
            *out++ = row[4 * x];
            *out++ = row[4 * x + 1];
            *out++ = row[4 * x + 2];
        }
    }
    // Must follow the copy loop, since pixels points into the locked surface.
    releaseCapture();
    // A folder that does not exist is not made: the shot is refused.
    int written = sys_file_save_in_folder(fileName, file.data(), static_cast<int>(file.size()));
    return written == static_cast<int>(file.size()) ? 1 : 0;
}
