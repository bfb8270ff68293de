#pragma once

#include <cstdint>

class Direct3DTexture8;

// One Direct3D texture with the index of its format in the driver's texture
// format table. Texture objects create, fill, copy, measure, read back and
// release their device textures through it; shadow maps and render targets
// are device textures too. Made by RenderDriver::createTexture.
class DeviceTexture {
public:
    DeviceTexture(Direct3DTexture8* texture, int formatIndex)
        : d3dTexture(texture), format(formatIndex) {}
    ~DeviceTexture();
    DeviceTexture(const DeviceTexture&) = delete;
    DeviceTexture& operator=(const DeviceTexture&) = delete;

    // (0, 0, level-0 width, level-0 height); 1, or 0 when the level cannot be
    // read (nothing is written then).
    int getRect(int* x, int* y, int* width, int* height);
    // Copies each level of source into this texture, as many as both have:
    // CopyRects when the formats are equal (the first failure prints
    // "Failed1:%d\n" and gives 0), else D3DXLoadSurfaceFromSurface without
    // filtering and with colour key 0xFF000000 (a failing level prints
    // "Failed2:%d\n" and the copy goes on). Without a texture on either side
    // "Failed0: no texture\n" and 0. Else 1. Texts go to standard output.
    int copyFrom(DeviceTexture* source);
    // The bytes of all levels.
    int byteSize();
    int levelCount();
    void setLod(int level);
    // The whole level from 32-bit pixels of that format (rows width x 4 bytes
    // apart); nothing when the level cannot be read.
    void loadLevelA8R8G8B8(int level, const void* pixels);
    void loadLevelX8R8G8B8(int level, const void* pixels);
    // A system-memory copy of level 0, locked: its pixels in X8R8G8B8 when
    // the texture is X8R8G8B8, else in A8R8G8B8. Null when there is no
    // texture, the copy cannot be made or locked, and right after the
    // failure report of a refused CopyRects (which releases the device).
    void* lockCopy();
    void unlockCopy();
    void release();

    Direct3DTexture8* d3dTexture;
    int format;
    Direct3DTexture8* copy = nullptr;

private:
    void loadLevel(int level, const void* pixels, std::uint32_t sourceFormat);
};
