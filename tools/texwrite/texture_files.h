#pragma once

#include "tools/texwrite/TextureSource.h"

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a multi-level texture file: a 16-byte header {"PTX0", level
// count L, width, height of the largest level}, then level records smallest
// first: {payload size P, colour length, alpha length, 0, 0} and the colour
// JPEG (three components) and, with "alpha", the alpha JPEG (one component).
// File level b is max(1, W >> (L - 1 - b)) x max(1, H >> (L - 1 - b)).
std::vector<std::uint8_t> texture_ptx_image(const TextureSource& image);

// The level size of file level b of L levels of a w x h largest level.
int texture_level_side(int side, int levels, int level);
