#pragma once

#include <cstdint>
#include <vector>

// Whole image files of 0xAARRGGBB pixels (rows from the top), as the texture
// loader reads them: PNG through libpng, TGA and BMP written field by field.
// Each answers the file's bytes, empty when the encoder refuses.

enum TexturePngKind { TEXTURE_PNG_GREY, TEXTURE_PNG_RGB, TEXTURE_PNG_RGBA, TEXTURE_PNG_PALETTE };
// Grey takes the red byte; RGB and palette drop the alpha; a palette holds
// each distinct colour once (empty beyond 256).
std::vector<std::uint8_t> texture_png(const std::vector<std::uint32_t>& pixels, int width,
                                      int height, TexturePngKind kind);

// Type 2 (or 10 with run-length packets: runs of equal pixels, the rest as
// raw packets), 24 or 32 bits, rows from the bottom unless fromTop.
std::vector<std::uint8_t> texture_tga(const std::vector<std::uint32_t>& pixels, int width,
                                      int height, int bits, bool runLength, bool fromTop);

// 24 or 32 bits uncompressed (the fourth byte 0, not alpha), rows from the
// bottom unless fromTop (a negative height).
std::vector<std::uint8_t> texture_bmp(const std::vector<std::uint32_t>& pixels, int width,
                                      int height, int bits, bool fromTop);
