#pragma once

#include <cstdint>
#include <vector>

// A baseline JPEG stream of 0xAARRGGBB pixels (rows from the top) through
// libjpeg: three components of red, green and blue, or with grey one
// component of one channel (shift 24 the alpha, 16 the red). fullColour
// keeps the colour at every pixel (no subsampling). Empty when libjpeg
// refuses.
std::vector<std::uint8_t> texture_jpeg(const std::vector<std::uint32_t>& pixels, int width,
                                       int height, int quality, bool grey, int shift,
                                       bool fullColour = false);
