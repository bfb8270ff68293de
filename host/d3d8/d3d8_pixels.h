#pragma once

#include "host/d3d8/d3d8_types.h"

// Pixel layouts of the surface formats the stand-in keeps in memory, and their
// conversion to and from 0xAARRGGBB words. Formats without alpha read alpha
// 0xFF; reduced channels widen by repeating their top bits (5 bits v become
// v << 3 | v >> 2) and narrow with rounding. DXT1 and DXT3 are 4 x 4 blocks of
// 8 and 16 bytes, by the published block rules: DXT1 with c0 > c1 has four
// colours (c0, c1, 2/3 c0 + 1/3 c1, 1/3 c0 + 2/3 c1), else three (c0, c1,
// their mean) and transparent black; DXT3 has 4-bit explicit alpha per texel
// before a colour block that always has four colours.

// Whether the format's pixels can be read and written here.
bool d3d_pixel_format_known(D3dFormat format);
bool d3d_is_dxt(D3dFormat format);
// Bytes of one pixel (0 for DXT and unknown formats).
std::uint32_t d3d_bytes_per_pixel(D3dFormat format);
// Bytes from one row to the next of a surface of that width: width x bytes per
// pixel, for DXT blocks per row x block size. 0 for unknown formats.
std::uint32_t d3d_pitch(D3dFormat format, std::uint32_t width);
// Rows of the pitch a surface of that height has (blocks for DXT).
std::uint32_t d3d_pitch_rows(D3dFormat format, std::uint32_t height);
// Bytes of a whole surface.
std::uint32_t d3d_surface_size(D3dFormat format, std::uint32_t width, std::uint32_t height);

// One pixel of a non-DXT format.
std::uint32_t d3d_pixel_read(D3dFormat format, const std::uint8_t* pixel);
void d3d_pixel_write(D3dFormat format, std::uint8_t* pixel, std::uint32_t argb);

// One block of 16 texels, rows from the top.
void d3d_dxt_decode(D3dFormat format, const std::uint8_t* block, std::uint32_t texels[16]);
void d3d_dxt_encode(D3dFormat format, const std::uint32_t texels[16], std::uint8_t* block);

// A whole surface of width x height pixels at bits, rows pitch bytes apart,
// to or from argb (width x height words, rows from the top). Writing a DXT
// surface encodes every block, texels past the edge repeating the last ones.
// False for unknown formats.
bool d3d_surface_read(D3dFormat format, const std::uint8_t* bits, std::uint32_t pitch,
                      std::uint32_t width, std::uint32_t height, std::uint32_t* argb);
bool d3d_surface_write(D3dFormat format, std::uint8_t* bits, std::uint32_t pitch,
                       std::uint32_t width, std::uint32_t height, const std::uint32_t* argb);
