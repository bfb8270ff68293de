/*
 * Wraps one Direct3D texture: measuring it, filling its levels from memory, copying it to another
 * texture and reading level 0 back. Reading back goes through a second texture in system memory,
 * held in copy from lockCopy to unlockCopy. Surfaces are fetched for a single operation and
 * released right after it, before its result is acted on.
 */
#include "render/d3d8/DeviceTexture.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3dx/d3dx_surface.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/rnd_device_objects.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t RND_COPY_COLOUR_KEY = 0xFF000000u;

// A level of a texture with its reference, or null.
Direct3DSurface8* level_of(Direct3DTexture8* texture, int level) {
    // getSurfaceLevel adds a reference to the surface, so callers pair each result with
    // rnd_release_object.
    Direct3DSurface8* surface = nullptr;
    if (level < 0 ||
        d3d_failed(texture->getSurfaceLevel(static_cast<std::uint32_t>(level), &surface))) {
        return nullptr;
    }
    return surface;
}

} // namespace

DeviceTexture::~DeviceTexture() {
    // The copy is a texture of its own that release does not touch, so it is unlocked and given up
    // separately.
    unlockCopy();
    release();
}

int DeviceTexture::getRect(int* x, int* y, int* width, int* height) {
    D3dSurfaceDesc desc{};
    if (d3dTexture == nullptr || d3d_failed(d3dTexture->getLevelDesc(0, &desc))) {
        return 0;
    }
    *x = 0;
    *y = 0;
    *width = static_cast<int>(desc.width);
    *height = static_cast<int>(desc.height);
    return 1;
}

int DeviceTexture::copyFrom(DeviceTexture* source) {
    if (source == nullptr || source->d3dTexture == nullptr || d3dTexture == nullptr ||
        rnd_device == nullptr) {
        std::fputs("Failed0: no texture\n", stdout);
        return 0;
    }
    Direct3DTexture8* from = source->d3dTexture;
    // Levels are paired by number from 0, the largest; those that only one of the textures has are
    // left alone.
    std::uint32_t levels = std::min(from->getLevelCount(), d3dTexture->getLevelCount());
    bool same = from->format() == d3dTexture->format();
    for (std::uint32_t n = 0; n < levels; ++n) {
        Direct3DSurface8* s = level_of(from, static_cast<int>(n));
        Direct3DSurface8* t = level_of(d3dTexture, static_cast<int>(n));
        HRESULT result =
            same ? rnd_device->copyRects(s, nullptr, 0, t, nullptr)
                 : d3dx_load_surface_from_surface(t, nullptr, nullptr, s, nullptr, nullptr,
                                                  D3DX_FILTER_NONE, RND_COPY_COLOUR_KEY);
        // Both references are dropped before the result is looked at, so the early return leaks
        // neither surface.
        rnd_release_object(s);
        rnd_release_object(t);
        if (d3d_failed(result)) {
            std::printf(same ? "Failed1:%d\n" : "Failed2:%d\n", static_cast<int>(result));
            // Only a failed plain copy ends the loop. After a failed conversion the remaining
            // levels are still tried and the answer is 1.
            if (same) {
                return 0;
            }
        }
    }
    return 1;
}

int DeviceTexture::byteSize() {
    if (d3dTexture == nullptr) {
        return 0;
    }
    // Summed in 64 bits and capped at the largest int instead of wrapping negative. A level whose
    // description cannot be read adds nothing.
    std::uint64_t total = 0;
    for (std::uint32_t n = 0; n < d3dTexture->getLevelCount(); ++n) {
        D3dSurfaceDesc desc{};
        if (!d3d_failed(d3dTexture->getLevelDesc(n, &desc))) {
            total += desc.size;
        }
    }
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

int DeviceTexture::levelCount() {
    return d3dTexture != nullptr ? static_cast<int>(d3dTexture->getLevelCount()) : 0;
}

void DeviceTexture::setLod(int level) {
    if (d3dTexture != nullptr && level >= 0) {
        d3dTexture->setLOD(static_cast<std::uint32_t>(level));
    }
}

void DeviceTexture::loadLevel(int level, const void* pixels, std::uint32_t sourceFormat) {
    D3dSurfaceDesc desc{};
    if (d3dTexture == nullptr || pixels == nullptr || level < 0 ||
        d3d_failed(d3dTexture->getLevelDesc(static_cast<std::uint32_t>(level), &desc))) {
        return;
    }
    Direct3DSurface8* surface = level_of(d3dTexture, level);
    D3dRect rect = {0, 0, static_cast<std::int32_t>(desc.width),
                    static_cast<std::int32_t>(desc.height)};
    // The source rows are desc.width * 4 bytes apart, 1024 for a level 256 wide, whatever the
    // texture's own format: D3DX converts from sourceFormat. The source rectangle equals the
    // level's size, so nothing is scaled.
    d3dx_load_surface_from_memory(surface, nullptr, nullptr, pixels, sourceFormat, desc.width * 4,
                                  nullptr, &rect, D3DX_FILTER_NONE, 0);
    rnd_release_object(surface);
}

void DeviceTexture::loadLevelA8R8G8B8(int level, const void* pixels) {
    loadLevel(level, pixels, D3DFMT_A8R8G8B8);
}

void DeviceTexture::loadLevelX8R8G8B8(int level, const void* pixels) {
    loadLevel(level, pixels, D3DFMT_X8R8G8B8);
}

void* DeviceTexture::lockCopy() {
    D3dSurfaceDesc desc{};
    // A copy still held refuses a second lock, so each successful lockCopy needs an unlockCopy
    // before the next.
    if (d3dTexture == nullptr || rnd_device == nullptr || copy != nullptr ||
        d3d_failed(d3dTexture->getLevelDesc(0, &desc))) {
        return nullptr;
    }
    Direct3DTexture8* first = nullptr;
    // The first copy keeps the texture's own format because CopyRects does not convert between
    // formats; other formats than the two 32-bit ones are converted in a second step.
    if (d3d_failed(rnd_device->createTexture(desc.width, desc.height, 1, 0, desc.format,
                                             D3DPOOL_SYSTEMMEM, &first))) {
        return nullptr;
    }
    Direct3DSurface8* source = level_of(d3dTexture, 0);
    Direct3DSurface8* target = level_of(first, 0);
    HRESULT result = rnd_device->copyRects(source, nullptr, 0, target, nullptr);
    rnd_release_object(source);
    rnd_release_object(target);
    if (d3d_failed(result)) {
        // Released before the report, since reporting the failure releases the device.
        rnd_release_object(first);
        rnd_driver->reportCopyFailure(result);
        return nullptr;
    }
    if (desc.format == D3DFMT_A8R8G8B8 || desc.format == D3DFMT_X8R8G8B8) {
        copy = first;
    } else {
        Direct3DTexture8* second = nullptr;
        if (!d3d_failed(rnd_device->createTexture(desc.width, desc.height, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &second))) {
            Direct3DSurface8* from = level_of(first, 0);
            Direct3DSurface8* to = level_of(second, 0);
            d3dx_load_surface_from_surface(to, nullptr, nullptr, from, nullptr, nullptr,
                                           D3DX_FILTER_NONE, 0);
            rnd_release_object(from);
            rnd_release_object(to);
        }
        // The intermediate copy is no longer needed, converted or not. If the second texture could
        // not be created, copy becomes null here and the check below returns null.
        rnd_release_object(first);
        copy = second;
    }
    D3dLockedRect locked{};
    if (copy == nullptr || d3d_failed(copy->lockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        rnd_release_object(copy);
        return nullptr;
    }
    return locked.bits;
}

void DeviceTexture::unlockCopy() {
    if (copy != nullptr) {
        // The lock is ended before the reference is dropped, and pointers got from lockCopy are
        // invalid from here on.
        copy->unlockRect(0);
        rnd_release_object(copy);
    }
}

void DeviceTexture::release() {
    rnd_release_object(d3dTexture);
}
