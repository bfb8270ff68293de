// PNG files through libpng's simplified reader, which turns every colour type
// into blue, green, red and alpha bytes and keeps its errors to itself (its
// own error handler, no output): a failure is the reader's 0 and the
// image's message.
#include "host/d3dx/d3dx_image.h"

#include <png.h>

HRESULT d3dx_decode_png(const std::uint8_t* data, std::size_t size, std::uint32_t maxWidth,
                        std::uint32_t maxHeight, D3dxImage* image) {
    if (data == nullptr || size == 0) {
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
