// BMP files: a 14-byte file header ("BM", the offset of the pixels at 10)
// and an information header of at least 40 bytes; 24 or 32 bits per pixel,
// uncompressed (32-bit files also with the standard bit fields), rows padded
// to 4 bytes, from the bottom for a positive height and from the top for a
// negative one. The fourth byte of 32-bit pixels is not alpha.
#include "host/d3dx/d3dx_image.h"

#include <cstdint>

namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::uint32_t compressionNone = 0;
constexpr std::uint32_t compressionBitFields = 3;

} // namespace

HRESULT d3dx_decode_bmp(const std::uint8_t* data, std::size_t size, std::uint32_t maxWidth,
                        std::uint32_t maxHeight, D3dxImage* image) {
    if (data == nullptr || size < fileHeaderSize + infoHeaderSize || data[0] != 'B' ||
        data[1] != 'M') {
        return D3DXERR_INVALIDDATA;
    }
    const std::uint32_t offset = d3dx_u32(data + 10);
    const std::uint8_t* info = data + fileHeaderSize;
    const std::uint32_t infoSize = d3dx_u32(info);
    const auto width = static_cast<std::int32_t>(d3dx_u32(info + 4));
    const auto height = static_cast<std::int32_t>(d3dx_u32(info + 8));
    const std::uint32_t planes = d3dx_u16(info + 12);
    const std::uint32_t bits = d3dx_u16(info + 14);
    const std::uint32_t compression = d3dx_u32(info + 16);
    if (infoSize < infoHeaderSize || infoSize > size - fileHeaderSize || planes != 1 ||
        (bits != 24 && bits != 32) ||
        !(compression == compressionNone || (compression == compressionBitFields && bits == 32)) ||
        width <= 0 || height == 0 || height == INT32_MIN) {
        return D3DXERR_INVALIDDATA;
    }
    const bool fromTop = height < 0;
    const std::uint32_t w = static_cast<std::uint32_t>(width);
    const std::uint32_t h = static_cast<std::uint32_t>(fromTop ? -height : height);
    if (w > maxWidth || h > maxHeight) {
        return D3DXERR_INVALIDDATA;
    }
    if (compression == compressionBitFields) {
        // Only the masks of plain 32-bit pixels (red, green, blue), which
        // follow the first 40 bytes of the information header.
        const std::uint8_t* masks = info + infoHeaderSize;
        if (size < fileHeaderSize + infoHeaderSize + 12 || d3dx_u32(masks) != 0x00FF0000u ||
            d3dx_u32(masks + 4) != 0x0000FF00u || d3dx_u32(masks + 8) != 0x000000FFu) {
            return D3DXERR_INVALIDDATA;
        }
    }
    const std::uint32_t pixelBytes = bits / 8;
    const std::size_t rowBytes = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
    if (offset > size || (size - offset) / rowBytes < h) {
        return D3DXERR_INVALIDDATA;
    }
    image->width = w;
    image->height = h;
    image->format = D3DFMT_X8R8G8B8;
    image->fileFormat = D3DXIFF_BMP;
    image->pixels.assign(static_cast<std::size_t>(w) * h, 0);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = data + offset + static_cast<std::size_t>(y) * rowBytes;
        std::uint32_t target = fromTop ? y : h - 1 - y;
        std::uint32_t* out = &image->pixels[static_cast<std::size_t>(target) * w];
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * pixelBytes;
            out[x] = 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 |
                     static_cast<std::uint32_t>(p[1]) << 8 | p[0];
        }
    }
    return D3D_OK;
}
