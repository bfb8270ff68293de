/*
 * Converts surface memory to and from 0xAARRGGBB words, pixel by pixel for the packed formats and
 * in 4 x 4 blocks for DXT1 and DXT3. The surface functions walk rows or blocks and hand each one
 * to the pixel or block functions, which rest on the small channel helpers at the top. Decoding
 * and encoding share one palette routine, so the encoder picks its indices against the same
 * colours the decoder will produce. Nothing here keeps state, and the caller supplies every
 * buffer.
 */
#include "host/d3d8/d3d8_pixels.h"

#include <algorithm>

namespace {

// Repeating the top bits makes both ends exact: 0 stays 0, and 31 in 5 bits becomes 248 | 7 = 255.
// The value must already fit its width, since nothing is masked here.
std::uint32_t widen(std::uint32_t value, int bits) {
    switch (bits) {
    case 1:
        return value != 0 ? 0xFF : 0;
    case 4:
        return value * 17;
    case 5:
        return value << 3 | value >> 2;
    case 6:
        return value << 2 | value >> 4;
    default:
        return value;
    }
}

// Adding 127 rounds the division to the nearest step: 128 to 5 bits is (128 * 31 + 127) / 255 =
// 16, which widens back to 132.
std::uint32_t narrow(std::uint32_t value, int bits) {
    std::uint32_t top = (1u << bits) - 1;
    return (value * top + 127) / 255;
}

std::uint32_t channel(std::uint32_t argb, int shift) {
    return (argb >> shift) & 0xFF;
}

// Joins the bytes low byte first, so neither pointer alignment nor the host's byte order matters.
std::uint16_t read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void write16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint32_t rgb565_to_argb(std::uint32_t c) {
    return 0xFF000000u | widen(c >> 11, 5) << 16 | widen((c >> 5) & 63, 6) << 8 | widen(c & 31, 5);
}

std::uint32_t argb_to_rgb565(std::uint32_t argb) {
    return narrow(channel(argb, 16), 5) << 11 | narrow(channel(argb, 8), 6) << 5 |
           narrow(channel(argb, 0), 5);
}

// The colour of weights (a, b) of two endpoints, over 3 or 2.
std::uint32_t mix(std::uint32_t c0, std::uint32_t c1, int w0, int w1) {
    int total = w0 + w1;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Half the total is added so the division rounds to nearest: channels 255 and 0 weighted 2
        // and 1 give (510 + 1) / 3 = 170.
        std::uint32_t v = (channel(c0, shift) * w0 + channel(c1, shift) * w1 + total / 2) / total;
        out |= v << shift;
    }
    return out;
}

void colour_palette(const std::uint8_t* block, bool fourAlways, std::uint32_t palette[4]) {
    std::uint32_t e0 = read16(block);
    std::uint32_t e1 = read16(block + 2);
    palette[0] = rgb565_to_argb(e0);
    palette[1] = rgb565_to_argb(e1);
    // The order of the raw 16-bit endpoints is the mode switch of DXT1, so code that writes a
    // block must order them on purpose; equal endpoints fall into the three-colour mode. DXT3
    // passes fourAlways and ignores the order.
    if (fourAlways || e0 > e1) {
        palette[2] = mix(palette[0], palette[1], 2, 1);
        palette[3] = mix(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = mix(palette[0], palette[1], 1, 1);
        palette[3] = 0;
    }
}

// Sum of the squared differences of red, green and blue; alpha takes no part. The largest result,
// 3 * 255 * 255 = 195075, fits an int easily.
int distance(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int delta = static_cast<int>(channel(a, shift)) - static_cast<int>(channel(b, shift));
        d += delta * delta;
    }
    return d;
}

// A colour block of the texels: the endpoints are the two texels farthest
// apart, and each texel takes the nearest palette entry. With transparent
// texels (DXT1 only) the block takes the three-colour mode.
void encode_colours(const std::uint32_t texels[16], bool allowTransparent, std::uint8_t* block) {
    bool transparent = false;
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
    // Starting below zero lets the first texel paired with itself, at distance 0, set both
    // endpoints, so a block of one colour keeps it. If every texel is transparent, both endpoints
    // stay 0.
    int widest = -1;
    for (int i = 0; i < 16; ++i) {
        if (allowTransparent && channel(texels[i], 24) < 128) {
            transparent = true;
            continue;
        }
        for (int j = i; j < 16; ++j) {
            if (allowTransparent && channel(texels[j], 24) < 128) {
                continue;
            }
            int d = distance(texels[i], texels[j]);
            if (d > widest) {
                widest = d;
                lo = texels[i];
                hi = texels[j];
            }
        }
    }
    std::uint32_t e0 = argb_to_rgb565(hi);
    std::uint32_t e1 = argb_to_rgb565(lo);
    // Either endpoint may come first, so their order is free to carry the mode: e0 <= e1 for three
    // colours with transparency, e0 > e1 for four. The swap must come before the indices are
    // chosen, because they refer to the stored order.
    if (transparent ? e0 > e1 : e0 < e1) {
        std::swap(e0, e1);
    }
    write16(block, e0);
    write16(block + 2, e1);
    // Equal endpoints of an opaque DXT1 block read as three colours, all of
    // them the endpoint but the transparent fourth, which no texel takes.
    std::uint32_t palette[4];
    // The palette is read back from the block just written, so distances are measured to the
    // endpoints as reduced to 16 bits, not to the original texels.
    colour_palette(block, !allowTransparent, palette);
    bool fourColours = !allowTransparent || e0 > e1;
    std::uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        std::uint32_t best = 0;
        if (transparent && channel(texels[i], 24) < 128) {
            best = 3;
        } else {
            int bestDistance = distance(texels[i], palette[0]);
            // In the three-colour mode entry 3 is transparent black, so a dark opaque texel must
            // not be matched to it.
            int choices = fourColours ? 4 : 3;
            for (int k = 1; k < choices; ++k) {
                int d = distance(texels[i], palette[k]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = static_cast<std::uint32_t>(k);
                }
            }
        }
        // Texel 0 lands in the lowest two bits and four texels fill a byte, so each index byte
        // holds one row of the block.
        indices |= best << (2 * i);
    }
    block[4] = static_cast<std::uint8_t>(indices);
    block[5] = static_cast<std::uint8_t>(indices >> 8);
    block[6] = static_cast<std::uint8_t>(indices >> 16);
    block[7] = static_cast<std::uint8_t>(indices >> 24);
}

} // namespace

// Only these two block formats count; the other DXT codes get 0 bytes per pixel and are treated as
// unknown.
bool d3d_is_dxt(D3dFormat format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3;
}

bool d3d_pixel_format_known(D3dFormat format) {
    return d3d_is_dxt(format) || d3d_bytes_per_pixel(format) != 0;
}

std::uint32_t d3d_bytes_per_pixel(D3dFormat format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

std::uint32_t d3d_pitch(D3dFormat format, std::uint32_t width) {
    if (d3d_is_dxt(format)) {
        // Widths round up to whole blocks, with at least one: a DXT1 row 5 pixels wide takes (5 +
        // 3) / 4 = 2 blocks, or 16 bytes.
        return std::max(1u, (width + 3) / 4) * (format == D3DFMT_DXT1 ? 8u : 16u);
    }
    return width * d3d_bytes_per_pixel(format);
}

std::uint32_t d3d_pitch_rows(D3dFormat format, std::uint32_t height) {
    return d3d_is_dxt(format) ? std::max(1u, (height + 3) / 4) : height;
}

std::uint32_t d3d_surface_size(D3dFormat format, std::uint32_t width, std::uint32_t height) {
    return d3d_pitch(format, width) * d3d_pitch_rows(format, height);
}

std::uint32_t d3d_pixel_read(D3dFormat format, const std::uint8_t* p) {
    std::uint32_t v = 0;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        // The top byte is cast before its shift because p[3] << 24 on a promoted int could run
        // into the sign bit.
        return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
               static_cast<std::uint32_t>(p[3]) << 24;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
        return 0xFF000000u | static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    case D3DFMT_R5G6B5:
        return rgb565_to_argb(read16(p));
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        v = read16(p);
        return (format == D3DFMT_A1R5G5B5 ? widen(v >> 15, 1) : 0xFFu) << 24 |
               widen((v >> 10) & 31, 5) << 16 | widen((v >> 5) & 31, 5) << 8 | widen(v & 31, 5);
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        v = read16(p);
        return (format == D3DFMT_A4R4G4B4 ? widen(v >> 12, 4) : 0xFFu) << 24 |
               widen((v >> 8) & 15, 4) << 16 | widen((v >> 4) & 15, 4) << 8 | widen(v & 15, 4);
    default:
        return 0;
    }
}

void d3d_pixel_write(D3dFormat format, std::uint8_t* p, std::uint32_t argb) {
    std::uint32_t a = channel(argb, 24);
    std::uint32_t r = channel(argb, 16);
    std::uint32_t g = channel(argb, 8);
    std::uint32_t b = channel(argb, 0);
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
        p[3] = static_cast<std::uint8_t>(format == D3DFMT_A8R8G8B8 ? a : 0xFF);
        break;
    case D3DFMT_R8G8B8:
        p[0] = static_cast<std::uint8_t>(b);
        p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(r);
        break;
    case D3DFMT_R5G6B5:
        write16(p, argb_to_rgb565(argb));
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // The single alpha bit is set from 128 up, the same threshold DXT1 encoding uses for an
        // opaque texel; the X layout stores its unused bit as 1.
        write16(p, (format == D3DFMT_A1R5G5B5 ? (a >= 128 ? 1u : 0u) : 1u) << 15 |
                       narrow(r, 5) << 10 | narrow(g, 5) << 5 | narrow(b, 5));
        break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        write16(p, (format == D3DFMT_A4R4G4B4 ? narrow(a, 4) : 15u) << 12 | narrow(r, 4) << 8 |
                       narrow(g, 4) << 4 | narrow(b, 4));
        break;
    default:
        break;
    }
}

void d3d_dxt_decode(D3dFormat format, const std::uint8_t* block, std::uint32_t texels[16]) {
    // A DXT3 block opens with 8 bytes of alpha, so its colour half starts at byte 8; any other
    // format is read as DXT1.
    const std::uint8_t* colours = format == D3DFMT_DXT3 ? block + 8 : block;
    std::uint32_t palette[4];
    colour_palette(colours, format == D3DFMT_DXT3, palette);
    std::uint32_t indices =
        static_cast<std::uint32_t>(colours[4] | colours[5] << 8 | colours[6] << 16) |
        static_cast<std::uint32_t>(colours[7]) << 24;
    for (int i = 0; i < 16; ++i) {
        std::uint32_t texel = palette[(indices >> (2 * i)) & 3];
        if (format == D3DFMT_DXT3) {
            // Two texels share an alpha byte, the even one in the low nibble: texel 5 is the high
            // nibble of byte 2.
            std::uint32_t alpha = (block[i / 2] >> ((i & 1) * 4)) & 15;
            texel = (texel & 0x00FFFFFFu) | widen(alpha, 4) << 24;
        }
        texels[i] = texel;
    }
}

void d3d_dxt_encode(D3dFormat format, const std::uint32_t texels[16], std::uint8_t* block) {
    if (format == D3DFMT_DXT3) {
        for (int i = 0; i < 8; ++i) {
            block[i] = static_cast<std::uint8_t>(narrow(channel(texels[2 * i], 24), 4) |
                                                 narrow(channel(texels[2 * i + 1], 24), 4) << 4);
        }
        encode_colours(texels, false, block + 8);
        return;
    }
    encode_colours(texels, true, block);
}

bool d3d_surface_read(D3dFormat format, const std::uint8_t* bits, std::uint32_t pitch,
                      std::uint32_t width, std::uint32_t height, std::uint32_t* argb) {
    if (d3d_is_dxt(format)) {
        std::uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        for (std::uint32_t by = 0; by < d3d_pitch_rows(format, height); ++by) {
            for (std::uint32_t bx = 0; bx * 4 < width; ++bx) {
                std::uint32_t texels[16];
                d3d_dxt_decode(format, bits + by * pitch + bx * blockBytes, texels);
                for (std::uint32_t i = 0; i < 16; ++i) {
                    std::uint32_t x = bx * 4 + i % 4;
                    std::uint32_t y = by * 4 + i / 4;
                    // Blocks at the right and bottom edges can reach past the surface, so their
                    // extra texels are dropped: at width 6 the second block keeps columns 4 and 5.
                    if (x < width && y < height) {
                        argb[y * width + x] = texels[i];
                    }
                }
            }
        }
        return true;
    }
    std::uint32_t size = d3d_bytes_per_pixel(format);
    if (size == 0) {
        return false;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(y) * pitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            argb[static_cast<std::size_t>(y) * width + x] = d3d_pixel_read(format, row + x * size);
        }
    }
    return true;
}

bool d3d_surface_write(D3dFormat format, std::uint8_t* bits, std::uint32_t pitch,
                       std::uint32_t width, std::uint32_t height, const std::uint32_t* argb) {
    // An empty surface must leave here: width - 1 or height - 1 below would wrap around to the
    // largest value, and a height of 0 still counts as one block row. The result then only tells
    // whether the format is known.
    if (width == 0 || height == 0) {
        return d3d_pixel_format_known(format);
    }
    if (d3d_is_dxt(format)) {
        std::uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        for (std::uint32_t by = 0; by < d3d_pitch_rows(format, height); ++by) {
            for (std::uint32_t bx = 0; bx * 4 < width; ++bx) {
                std::uint32_t texels[16];
                for (std::uint32_t i = 0; i < 16; ++i) {
                    // At width 6, columns 6 and 7 take column 5. Padding this way brings in no new
                    // colour that could pull the endpoints apart.
                    std::uint32_t x = std::min(bx * 4 + i % 4, width - 1);
                    std::uint32_t y = std::min(by * 4 + i / 4, height - 1);
                    texels[i] = argb[y * width + x];
                }
                d3d_dxt_encode(format, texels, bits + by * pitch + bx * blockBytes);
            }
        }
        return true;
    }
    std::uint32_t size = d3d_bytes_per_pixel(format);
    if (size == 0) {
        return false;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * pitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            d3d_pixel_write(format, row + x * size, argb[static_cast<std::size_t>(y) * width + x]);
        }
    }
    return true;
}
