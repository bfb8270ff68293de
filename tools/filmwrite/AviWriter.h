#pragma once

#include "tools/filmwrite/FilmRecipe.h"

#include <cstdint>
#include <string>
#include <vector>

// The frame forms of a written film.
enum class FilmCodec {
    Uncompressed, // 24-bit blue, green, red pixels, rows from the bottom, each padded to 4 bytes
    Mjpeg,        // each frame a JPEG stream (sys_jpeg_encode, quality 75)
};

// The RIFF AVI image of the recipe's film: one video stream at the recipe's
// rate, an "idx1" index of key frames, no sound. Returns 0, or -1 with the
// fault in message.
int film_avi_image(const FilmRecipe& recipe, FilmCodec codec, std::vector<std::uint8_t>* image,
                   std::string* message);
