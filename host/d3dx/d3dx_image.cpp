/*
 * Chooses an image reader by the first bytes of the data, passes the buffer and the size limits on
 * unchanged, and returns that reader's result as it is.
 */
#include "host/d3dx/d3dx_image.h"

#include <cstring>

namespace {

const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

} // namespace

HRESULT d3dx_decode_image(const void* data, std::size_t size, std::uint32_t maxWidth,
                          std::uint32_t maxHeight, D3dxImage* image) {
    if (data == nullptr || image == nullptr) {
        return D3DXERR_INVALIDDATA;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // By signature; TGA has none and is tried last.
    if (size >= sizeof(pngSignature) && std::memcmp(bytes, pngSignature, 8) == 0) {
        return d3dx_decode_png(bytes, size, maxWidth, maxHeight, image);
    }
    // The size is tested first so that a one-byte file is not read past its end; it falls through
    // to the TGA reader.
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        return d3dx_decode_jpeg(bytes, size, maxWidth, maxHeight, image);
    }
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return d3dx_decode_bmp(bytes, size, maxWidth, maxHeight, image);
    }
    return d3dx_decode_tga(bytes, size, maxWidth, maxHeight, image);
}
