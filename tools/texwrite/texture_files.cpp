/*
 * Builds the multi-level texture file by drawing the pattern afresh for each level, rather than
 * shrinking the largest one, and appending its JPEG streams behind a record of their lengths.
 */
#include "tools/texwrite/texture_files.h"

#include "tools/texwrite/texture_jpeg.h"

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int n = 0; n < 4; ++n) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * n)));
    }
}

} // namespace

// Needs level from 0 to levels - 1, or the shift count goes negative. With 4 levels a side of 256
// gives 32, 64, 128 and 256; a side of 4 gives 1, 1, 2 and 4, the first by the lower limit.
int texture_level_side(int side, int levels, int level) {
    int shifted = side >> (levels - 1 - level);
    return shifted > 0 ? shifted : 1;
}

std::vector<std::uint8_t> texture_ptx_image(const TextureSource& image) {
    std::vector<std::uint8_t> out = {'P', 'T', 'X', '0'};
    put32(out, static_cast<std::uint32_t>(image.levels));
    put32(out, static_cast<std::uint32_t>(image.width));
    put32(out, static_cast<std::uint32_t>(image.height));
    for (int b = 0; b < image.levels; ++b) {
        int w = texture_level_side(image.width, image.levels, b);
        int h = texture_level_side(image.height, image.levels, b);
        std::vector<std::uint32_t> pixels = image.pixels(w, h);
        std::vector<std::uint8_t> colour = texture_jpeg(pixels, w, h, image.quality, false, 0);
        std::vector<std::uint8_t> alpha;
        // Without alpha the stream stays empty, so its length is written as 0 and the payload is
        // the colour stream alone.
        if (image.alpha) {
            alpha = texture_jpeg(pixels, w, h, image.quality, true, 24);
        }
        put32(out, static_cast<std::uint32_t>(colour.size() + alpha.size()));
        put32(out, static_cast<std::uint32_t>(colour.size()));
        put32(out, static_cast<std::uint32_t>(alpha.size()));
        put32(out, 0);
        put32(out, 0);
        out.insert(out.end(), colour.begin(), colour.end());
        out.insert(out.end(), alpha.begin(), alpha.end());
    }
    return out;
}
