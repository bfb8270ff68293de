// PNG files through libpng's simplified reader, which turns every colour type
// into blue, green, red and alpha bytes and keeps its errors to itself (its
// own error handler, no output): a failure is the reader's 0 and the
// image's message. The reader stops after the image data, so the chunks are
// walked first: a file must hold every chunk whole up to its end chunk.
#include "host/d3dx/d3dx_image.h"

#include <cstring>

#include <png.h>

namespace {

constexpr std::size_t signatureSize = 8;
constexpr std::size_t chunkFrame = 12; // length, type and check sum

std::uint32_t big_endian(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

bool chunks_whole(const std::uint8_t* data, std::size_t size) {
    std::size_t at = signatureSize;
    while (at <= size && size - at >= chunkFrame) {
        std::uint32_t length = big_endian(data + at);
        if (length > size - at - chunkFrame) {
            return false;
        }
        bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += chunkFrame + length;
        if (end) {
            return true;
        }
    }
    return false;
}

} // namespace

HRESULT d3dx_decode_png(const std::uint8_t* data, std::size_t size, std::uint32_t maxWidth,
                        std::uint32_t maxHeight, D3dxImage* image) {
    if (data == nullptr || size <= signatureSize || !chunks_whole(data, size)) {
        return D3DXERR_INVALIDDATA;
    }
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0) {
        return D3DXERR_INVALIDDATA;
    }
    if (png.width == 0 || png.height == 0 || png.width > maxWidth || png.height > maxHeight) {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Bytes blue, green, red, alpha: 0xAARRGGBB words on this machine.
    png.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(png.width) * png.height);
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return D3DXERR_INVALIDDATA;
    }
    image->width = png.width;
    image->height = png.height;
    image->pixels.swap(pixels);
    image->format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    image->fileFormat = D3DXIFF_PNG;
    return D3D_OK;
}
