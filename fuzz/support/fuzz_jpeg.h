#pragma once

#include <cstddef>
#include <cstdint>

// Decodes a JPEG stream through sys_jpeg_memory_source (header, every
// scanline, the end) with an error exit that jumps back out of libjpeg, so a
// refused stream ends only the call. Images above maxPixels are not decoded
// (their size alone is no fault). Whether the stream decoded to its end.
bool fuzz_jpeg_decodes(const std::uint8_t* data, std::size_t size, unsigned long maxPixels);
