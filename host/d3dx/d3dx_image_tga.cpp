// TGA files: true colour, uncompressed (type 2) or run-length coded (type 10),
// 24 or 32 bits per pixel, rows from the bottom unless the descriptor's bit 5
// says from the top. A colour map is skipped; pixels right to left (bit 4)
// are refused.
#include "host/d3dx/d3dx_image.h"

namespace {

constexpr std::size_t headerSize = 18;
constexpr std::uint32_t typeTrueColour = 2;
constexpr std::uint32_t typeTrueColourCoded = 10;

// File bytes run blue, green, red and then alpha when there are four, so 10 20 30 in hex becomes
// 0xFF302010. A three-byte pixel has no fourth byte to read and is made opaque.
std::uint32_t pixel_at(const std::uint8_t* at, std::uint32_t bytes) {
    std::uint32_t alpha = bytes == 4 ? static_cast<std::uint32_t>(at[3]) << 24 : 0xFF000000u;
    return alpha | static_cast<std::uint32_t>(at[2]) << 16 |
           static_cast<std::uint32_t>(at[1]) << 8 | at[0];
}

} // namespace

HRESULT d3dx_decode_tga(const std::uint8_t* data, std::size_t size, std::uint32_t maxWidth,
                        std::uint32_t maxHeight, D3dxImage* image) {
    if (data == nullptr || size < headerSize) {
        return D3DXERR_INVALIDDATA;
    }
    const std::uint32_t idLength = data[0];
    const std::uint32_t mapType = data[1];
    const std::uint32_t type = data[2];
    const std::uint32_t mapLength = d3dx_u16(data + 5);
    const std::uint32_t mapEntryBits = data[7];
    const std::uint32_t width = d3dx_u16(data + 12);
    const std::uint32_t height = d3dx_u16(data + 14);
    const std::uint32_t depth = data[16];
    const std::uint32_t descriptor = data[17];
    // The size limits are checked before the pixel vector is allocated, so a small file with a
    // huge header cannot ask for more than maxWidth x maxHeight words.
    if ((type != typeTrueColour && type != typeTrueColourCoded) || mapType > 1 ||
        (depth != 24 && depth != 32) || (descriptor & 0x10) != 0 || width == 0 || height == 0 ||
        width > maxWidth || height > maxHeight) {
        return D3DXERR_INVALIDDATA;
    }
    const std::uint32_t bytes = depth / 8;
    std::size_t at = headerSize + idLength;
    if (mapType == 1) {
        // Entry sizes round up to whole bytes: 256 entries of 15 bits take 2 bytes each and skip
        // 512. With map type 0 the length field is ignored.
        at += static_cast<std::size_t>(mapLength) * ((mapEntryBits + 7) / 8);
    }
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint32_t> pixels(count);
    if (type == typeTrueColour) {
        // The order matters: size - at is unsigned and would wrap if the skipped fields ran past
        // the end. Dividing the remainder avoids a product that could overflow.
        if (at > size || (size - at) / bytes < count) {
            return D3DXERR_INVALIDDATA;
        }
        for (std::size_t n = 0; n < count; ++n, at += bytes) {
            pixels[n] = pixel_at(data + at, bytes);
        }
    } else {
        // Packets of a count byte (bit 7: one pixel repeated) and the pixels.
        std::size_t n = 0;
        while (n < count) {
            if (at >= size) {
                return D3DXERR_INVALIDDATA;
            }
            std::uint32_t packet = data[at++];
            std::size_t run = (packet & 0x7F) + 1;
            bool repeated = (packet & 0x80) != 0;
            std::size_t needed = repeated ? bytes : run * bytes;
            // Packet 0x83 repeats one stored pixel four times, while 0x03 is followed by four
            // pixels. A run may cross from one row into the next but not past the image's last
            // pixel.
            if (run > count - n || size - at < needed) {
                return D3DXERR_INVALIDDATA;
            }
            for (std::size_t k = 0; k < run; ++k) {
                pixels[n++] = pixel_at(data + at + (repeated ? 0 : k * bytes), bytes);
            }
            at += needed;
        }
    }
    // The output is first touched here, so a refused file leaves the caller's image as it was.
    image->width = width;
    image->height = height;
    image->format = bytes == 4 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    image->fileFormat = D3DXIFF_TGA;
    image->pixels.assign(count, 0);
    const bool fromTop = (descriptor & 0x20) != 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows are stored top first in the result. In a bottom-up file of height 4, file row 0
        // lands in row 3.
        std::uint32_t row = fromTop ? y : height - 1 - y;
        for (std::uint32_t x = 0; x < width; ++x) {
            image->pixels[static_cast<std::size_t>(row) * width + x] =
                pixels[static_cast<std::size_t>(y) * width + x];
        }
    }
    return D3D_OK;
}
