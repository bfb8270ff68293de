#pragma once

#include "host/d3d8/d3d8_draw_types.h"
#include "host/d3dx/d3dx_image.h"

#include <cstddef>

class Direct3DDevice8;
class Direct3DTexture8;

// What the texture loader found in a file.
struct D3dxImageInfo {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t depth;     // 1
    std::uint32_t mipLevels; // 1
    D3dFormat format;        // the file's (host/d3dx/d3dx_image.h)
    D3dResourceType resourceType;
    D3dxImageFileFormat imageFileFormat;
};

// A texture from an image file held in memory (the formats of
// host/d3dx/d3dx_image.h). Width and height 0 or D3DX_DEFAULT take the
// image's own, others scale it to them (nearest pixel); levels 0 or
// D3DX_DEFAULT make the whole chain, each level a 2 x 2 average of the one
// before; format D3DFMT_UNKNOWN takes the file's. The filters are not read.
// A colour key other than 0 turns the pixels equal to it (as A8R8G8B8) into
// transparent black. Render-target textures are filled through an image
// surface and CopyRects. info and palette may be null; the palette is not
// written.
// Results: D3D_OK with one reference in *texture; D3DERR_INVALIDCALL for a
// null device, data or output, or a size of 0; D3DXERR_INVALIDDATA when the
// bytes are no image the loader reads (truncated, damaged, or larger than
// the device's largest texture); or the device's refusal of the texture.
// *texture is null on every failure.
HRESULT d3dx_create_texture_from_file_in_memory_ex(
    Direct3DDevice8* device, const void* data, std::size_t size, std::uint32_t width,
    std::uint32_t height, std::uint32_t mipLevels, std::uint32_t usage, D3dFormat format,
    D3dPool pool, std::uint32_t filter, std::uint32_t mipFilter, std::uint32_t colourKey,
    D3dxImageInfo* info, void* palette, Direct3DTexture8** texture);
