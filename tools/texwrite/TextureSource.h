#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An image source as read from its text: the size, what the pixels show and,
// for multi-level files, the levels.
//
// The text, one statement a line; a word starting with "#" ends the line.
// Colours are 0xAARRGGBB.
//   size W H                 1 to 4096 pixels each; required, once (for a
//                            ".ptx" the largest level)
//   solid C                  one colour
//   gradient C1 C2 [vertical]
//                            from C1 at the left (top) to C2 at the right
//                            (bottom), each channel linear
//   checker CELL C1 C2       squares of CELL pixels, C1 at the top left
//   font CELL                the pixel-font sheet: 16 x 16 cells of CELL
//                            pixels (at least 8), code c in cell (c % 16,
//                            c / 16), its glyph opaque white on transparent
//                            black (codes without one stay empty)
//   levels N                 ".ptx": 1 to 16 levels, each half the size of the
//                            next (at least 1 x 1); default 1
//   alpha                    ".ptx": each level also carries an alpha stream
//   quality Q                JPEG quality 1 to 100; default 90
// Exactly one of solid, gradient, checker and font is required.

struct TextureSource {
    int width = 0;
    int height = 0;
    enum Kind { NONE, SOLID, GRADIENT, CHECKER, FONT } kind = NONE;
    std::uint32_t colours[2] = {};
    bool vertical = false;
    int cell = 0;
    int levels = 1;
    bool alpha = false;
    int quality = 90;

    // The pixels at a size (0xAARRGGBB, rows from the top): the pattern drawn
    // at that size (a gradient and a checker keep their proportions, a font
    // sheet its cell count).
    std::vector<std::uint32_t> pixels(int width, int height) const;
};

struct TextureSourceError {
    int line = 0; // 0 for a fault of the whole source
    std::string message;
};

int texture_source_parse(const std::string& text, TextureSource* image, TextureSourceError* error);

// Whether the 3 x 5 glyph of code c has its pixel at column x (0 to 2), row y
// (0 to 4); lower-case letters take the upper-case glyphs.
bool texture_font_pixel(int code, int x, int y);
