/*
 * Encodes pixels held in memory as complete PNG, TGA or BMP files, returned as byte vectors. The
 * PNG path repacks the pixels into the byte layout libpng expects and lets it do the encoding,
 * while the TGA and BMP paths append header fields and pixels through put, in file order. The
 * callers must pass at least w * h pixels, since rows are indexed by width and the number of
 * pixels is not checked.
 */
#include "tools/texwrite/image_files.h"

#include <map>

#include <png.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint8_t channel(std::uint32_t pixel, int shift) {
    return static_cast<std::uint8_t>(pixel >> shift & 0xFF);
}

// count bytes of value, low first; bytes past the fourth are 0.
void put(Bytes& bytes, std::uint32_t value, int count) {
    for (int n = 0; n < count; ++n) {
        // Shifting a 32-bit value by 32 or more is undefined, so longer fields, such as the five
        // zero bytes in the TGA header, get their upper bytes without a shift.
        bytes.push_back(n < 4 ? static_cast<std::uint8_t>(value >> (8 * n)) : 0);
    }
}

} // namespace

Bytes texture_png(const std::vector<std::uint32_t>& pixels, int w, int h, TexturePngKind kind) {
    const std::uint32_t width = static_cast<std::uint32_t>(w);
    const std::uint32_t height = static_cast<std::uint32_t>(h);
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> colourMap;
    switch (kind) {
    case TEXTURE_PNG_GREY:
        png.format = PNG_FORMAT_GRAY;
        for (std::uint32_t p : pixels) {
            rows.push_back(channel(p, 16));
        }
        break;
    case TEXTURE_PNG_RGB:
        png.format = PNG_FORMAT_RGB;
        for (std::uint32_t p : pixels) {
            rows.insert(rows.end(), {channel(p, 16), channel(p, 8), channel(p, 0)});
        }
        break;
    case TEXTURE_PNG_RGBA:
        png.format = PNG_FORMAT_RGBA;
        for (std::uint32_t p : pixels) {
            rows.insert(rows.end(), {channel(p, 16), channel(p, 8), channel(p, 0), channel(p, 24)});
        }
        break;
    case TEXTURE_PNG_PALETTE: {
        png.format = PNG_FORMAT_RGB_COLORMAP;
        std::map<std::uint32_t, std::uint8_t> entries;
        for (std::uint32_t p : pixels) {
            std::uint32_t rgb = p & 0xFFFFFFu;
            auto found = entries.find(rgb);
            if (found == entries.end()) {
                // Colours are numbered in order of first appearance: red, blue, red gives the rows
                // 0, 1, 0. The index wraps at the 257th colour, which does no harm because the
                // test after the loop then discards the whole result. The map's order is not the
                // palette's, so colourMap must grow along with each new entry.
                found = entries.emplace(rgb, static_cast<std::uint8_t>(entries.size())).first;
                colourMap.insert(colourMap.end(),
                                 {channel(rgb, 16), channel(rgb, 8), channel(rgb, 0)});
            }
            rows.push_back(found->second);
        }
        if (entries.size() > 256) {
            return {};
        }
        png.colormap_entries = static_cast<png_uint_32>(entries.size());
        break;
    }
    }
    // With no buffer the first call only works out the size the file needs; the second one writes
    // it. Both must get the same pixels and colour map. A row stride of 0 tells libpng that the
    // rows follow one another without gaps.
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&png, nullptr, &size, 0, rows.data(), 0,
                              colourMap.empty() ? nullptr : colourMap.data());
    Bytes bytes(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, rows.data(), 0,
                                  colourMap.empty() ? nullptr : colourMap.data()) == 0) {
        return {};
    }
    bytes.resize(size);
    return bytes;
}

Bytes texture_tga(const std::vector<std::uint32_t>& pixels, int w, int h, int bits, bool runLength,
                  bool fromTop) {
    const std::uint32_t width = static_cast<std::uint32_t>(w);
    const std::uint32_t height = static_cast<std::uint32_t>(h);
    Bytes bytes = {0, 0, static_cast<std::uint8_t>(runLength ? 10 : 2)};
    put(bytes, 0, 5); // no colour map
    put(bytes, 0, 4); // origin
    put(bytes, width, 2);
    put(bytes, height, 2);
    bytes.push_back(static_cast<std::uint8_t>(bits));
    // The low four bits give the number of alpha bits per pixel, and 0x20 marks the first row as
    // the top one. It must agree with the row order built below, or the image appears upside down.
    bytes.push_back(static_cast<std::uint8_t>((bits == 32 ? 8 : 0) | (fromTop ? 0x20 : 0)));
    std::vector<std::uint32_t> order;
    for (std::uint32_t r = 0; r < height; ++r) {
        std::uint32_t y = fromTop ? r : height - 1 - r;
        for (std::uint32_t x = 0; x < width; ++x) {
            order.push_back(pixels[static_cast<std::size_t>(y) * width + x]);
        }
    }
    // Low byte first turns 0xAARRGGBB into blue, green, red and alpha, the order TGA stores; at 24
    // bits the alpha is left off.
    auto pixel = [&bytes, bits](std::uint32_t p) { put(bytes, p, bits / 8); };
    if (!runLength) {
        for (std::uint32_t p : order) {
            pixel(p);
        }
        return bytes;
    }
    std::size_t n = 0;
    while (n < order.size()) {
        std::size_t run = 1;
        // A packet's low seven bits hold its count less one, so a packet ends at 128 pixels and a
        // longer run goes on in the next.
        while (n + run < order.size() && run < 128 && order[n + run] == order[n]) {
            ++run;
        }
        if (run > 1) {
            bytes.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            pixel(order[n]);
        } else {
            // Raw pixels up to the next run of two.
            run = 1;
            // Stops where two equal pixels begin, so that they can form a run packet. A A A B C C
            // becomes 0x82 A, 0x00 B, 0x81 C. The last pixel has no follower to compare with and
            // joins the raw packet.
            while (n + run < order.size() && run < 128 &&
                   !(n + run + 1 < order.size() && order[n + run] == order[n + run + 1])) {
                ++run;
            }
            bytes.push_back(static_cast<std::uint8_t>(run - 1));
            for (std::size_t k = 0; k < run; ++k) {
                pixel(order[n + k]);
            }
        }
        n += run;
    }
    return bytes;
}

Bytes texture_bmp(const std::vector<std::uint32_t>& pixels, int w, int h, int bits, bool fromTop) {
    const std::uint32_t width = static_cast<std::uint32_t>(w);
    const std::uint32_t height = static_cast<std::uint32_t>(h);
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, and (72 + 31) /
    // 32 * 4 gives 12.
    const std::uint32_t rowBytes = (width * static_cast<std::uint32_t>(bits) + 31) / 32 * 4;
    const std::uint32_t offset = 14 + 40;
    Bytes bytes = {'B', 'M'};
    put(bytes, offset + rowBytes * height, 4);
    put(bytes, 0, 4);
    put(bytes, offset, 4);
    put(bytes, 40, 4);
    put(bytes, width, 4);
    // A negative height is how BMP marks rows stored from the top; a height of 2 is written as -2
    // in two's complement.
    put(bytes, fromTop ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)) : height,
        4);
    put(bytes, 1, 2);
    put(bytes, static_cast<std::uint32_t>(bits), 2);
    put(bytes, 0, 4); // uncompressed
    put(bytes, rowBytes * height, 4);
    put(bytes, 2835, 4);
    put(bytes, 2835, 4);
    put(bytes, 0, 4);
    put(bytes, 0, 4);
    for (std::uint32_t r = 0; r < height; ++r) {
        std::uint32_t y = fromTop ? r : height - 1 - r;
        std::size_t start = bytes.size();
        for (std::uint32_t x = 0; x < width; ++x) {
            // 32-bit pixels carry 0 in their fourth byte, which is not alpha.
            put(bytes, pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu, bits / 8);
        }
        while (bytes.size() - start < rowBytes) {
            bytes.push_back(0);
        }
    }
    return bytes;
}
