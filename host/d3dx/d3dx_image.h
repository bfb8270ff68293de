#pragma once

#include "host/d3d8/d3d8_types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Image files held in memory, as the utility library's texture loader reads
// them: PNG (libpng: grey, RGB, RGBA, palette, with or without alpha),
// baseline and progressive JPEG (libjpeg: grey and RGB), TGA (types 2 and 10,
// 24 or 32 bits, either origin) and BMP (24 or 32 bits, uncompressed, either
// row order). Every reader checks each size against the bytes it has and
// refuses an image wider or higher than the limits before it allocates the
// pixels; libpng's and libjpeg's errors come back as refusals, never as the
// end of the program.

// The image file formats, numbered as the library's D3DXIMAGE_FILEFORMAT.
enum D3dxImageFileFormat : std::uint32_t {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
};

// A decoded image: pixels 0xAARRGGBB, rows from the top.
struct D3dxImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
    // A8R8G8B8 when the file has alpha (PNG with alpha or a palette with
    // transparency, 32-bit TGA), else X8R8G8B8 (alpha 0xFF).
    D3dFormat format = D3DFMT_X8R8G8B8;
    D3dxImageFileFormat fileFormat = D3DXIFF_BMP;
};

// The image of a file of any of the formats. Results: D3D_OK;
// D3DXERR_INVALIDDATA for bytes no reader takes, a truncated or damaged
// file, or a size of 0 or beyond maxWidth x maxHeight.
HRESULT d3dx_decode_image(const void* data, std::size_t size, std::uint32_t maxWidth,
                          std::uint32_t maxHeight, D3dxImage* image);

// The readers, each for its own format (same results).
HRESULT d3dx_decode_png(const std::uint8_t* data, std::size_t size, std::uint32_t maxWidth,
                        std::uint32_t maxHeight, D3dxImage* image);
HRESULT d3dx_decode_jpeg(const std::uint8_t* data, std::size_t size, std::uint32_t maxWidth,
                         std::uint32_t maxHeight, D3dxImage* image);
HRESULT d3dx_decode_tga(const std::uint8_t* data, std::size_t size, std::uint32_t maxWidth,
                        std::uint32_t maxHeight, D3dxImage* image);
HRESULT d3dx_decode_bmp(const std::uint8_t* data, std::size_t size, std::uint32_t maxWidth,
                        std::uint32_t maxHeight, D3dxImage* image);

// Little-endian fields of the headers.
inline std::uint32_t d3dx_u16(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}
inline std::uint32_t d3dx_u32(const std::uint8_t* at) {
    return d3dx_u16(at) | d3dx_u16(at + 2) << 16;
}
