/*
 * Turns the text of an image source into a TextureSource and draws its pattern at whatever size
 * the caller asks for. texture_source_parse goes through the lines once, storing each statement's
 * values, and then checks what can only be judged for the whole text: that a size and a pattern
 * were given and that a font sheet has the right proportions. pixels reads the stored fields
 * without changing them, so one parsed image can be drawn at several sizes. A checker divides by
 * the cell size, which the parse keeps at 1 or more.
 */
#include "tools/texwrite/TextureSource.h"

#include "tools/tool_words.h"

#include <charconv>
#include <map>
#include <sstream>

namespace {

// The 3 x 5 glyphs: five rows of three bits, the left pixel highest.
const std::map<char, std::uint16_t>& glyphs() {
    static const std::map<char, std::uint16_t> table = [] {
        static const struct {
            char code;
            const char* rows;
        } font[] = {
            {'0', "111101101101111"}, {'1', "010110010010111"}, {'2', "111001111100111"},
            {'3', "111001111001111"}, {'4', "101101111001001"}, {'5', "111100111001111"},
            {'6', "111100111101111"}, {'7', "111001001001001"}, {'8', "111101111101111"},
            {'9', "111101111001111"}, {'A', "010101111101101"}, {'B', "110101110101110"},
            {'C', "011100100100011"}, {'D', "110101101101110"}, {'E', "111100110100111"},
            {'F', "111100110100100"}, {'G', "011100101101011"}, {'H', "101101111101101"},
            {'I', "111010010010111"}, {'J', "001001001101010"}, {'K', "101101110101101"},
            {'L', "100100100100111"}, {'M', "101111111101101"}, {'N', "110101101101101"},
            {'O', "010101101101010"}, {'P', "110101110100100"}, {'Q', "010101101110011"},
            {'R', "110101110101101"}, {'S', "011100010001110"}, {'T', "111010010010010"},
            {'U', "101101101101111"}, {'V', "101101101101010"}, {'W', "101101111111101"},
            {'X', "101101010101101"}, {'Y', "101101010010010"}, {'Z', "111001010100111"},
            {'.', "000000000000010"}, {',', "000000000010100"}, {':', "000010000010000"},
            {'-', "000000111000000"}, {'!', "010010010000010"}, {'?', "111001010000010"},
            {'/', "001001010100100"}, {'(', "010100100100010"}, {')', "010001001001010"},
            {'+', "000010111010000"}, {'=', "000111000111000"}, {'\'', "010010000000000"},
            {'%', "101001010100101"}, {'_', "000000000000111"},
        };
        std::map<char, std::uint16_t> made;
        for (const auto& glyph : font) {
            std::uint16_t bits = 0;
            // Shifting the digits in one at a time leaves the first at bit 14 and the last at bit
            // 0, the order texture_font_pixel counts on.
            for (int n = 0; n < 15; ++n) {
                bits = static_cast<std::uint16_t>(bits << 1 | (glyph.rows[n] == '1' ? 1 : 0));
            }
            made[glyph.code] = bits;
        }
        return made;
    }();
    return table;
}

// Takes exactly "0x" and eight digits, so "0xFF" is refused rather than read with a zero alpha,
// and the number cannot overflow 32 bits. from_chars knows no "0x" prefix, hence the start at the
// third character; it stops at the first character that is no hex digit, which the test of end
// turns into a refusal. A refused word may still have changed *value.
bool parse_colour(const std::string& word, std::uint32_t* value) {
    if (word.size() != 10 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) {
        return false;
    }
    auto [end, result] = std::from_chars(word.data() + 2, word.data() + word.size(), *value, 16);
    return result == std::errc() && end == word.data() + word.size();
}

// Works on each byte apart, alpha included. Half the span is added before the division to round:
// from 0 to 255 at step 1 of 2 gives (255 + 1) / 2 = 128. With at between 0 and span the value
// stays between the two channels, so it cannot spill into the next byte. A span of 0 gives a and
// avoids a division by zero.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int at, int span) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int from = static_cast<int>(a >> shift & 0xFF);
        int to = static_cast<int>(b >> shift & 0xFF);
        int value = span > 0 ? from + ((to - from) * at + span / 2) / span : from;
        out |= static_cast<std::uint32_t>(value) << shift;
    }
    return out;
}

int fail(TextureSourceError* error, int line, const std::string& message) {
    error->line = line;
    error->message = message;
    return -1;
}

} // namespace

bool texture_font_pixel(int code, int x, int y) {
    if (code >= 'a' && code <= 'z') {
        code -= 'a' - 'A';
    }
    auto found = glyphs().find(static_cast<char>(code));
    if (found == glyphs().end() || x < 0 || x > 2 || y < 0 || y > 4) {
        return false;
    }
    // Pixel (x, y) is digit 3 * y + x of the row string. For '1' the top middle pixel is digit 1,
    // thus bit 13, which is set.
    return (found->second >> (14 - (3 * y + x)) & 1) != 0;
}

std::vector<std::uint32_t> TextureSource::pixels(int w, int h) const {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = colours[0];
            switch (kind) {
            case GRADIENT:
                // The span is the number of steps between pixels, one less than the side; a side
                // of 1 gives span 0 and so the first colour.
                p = vertical ? mix(colours[0], colours[1], y, h - 1)
                             : mix(colours[0], colours[1], x, w - 1);
                break;
            case CHECKER: {
                // The cell keeps its share of the image at every level.
                long cx = static_cast<long>(x) * width / w / cell;
                long cy = static_cast<long>(y) * height / h / cell;
                // A checker 64 wide with cells of 8, drawn 16 wide, has cx = 2 * 64 / 16 / 8 = 1
                // at x = 2, so its squares are 2 pixels wide there. Neighbouring squares differ by
                // 1 in the sum and so take different colours.
                p = colours[(cx + cy) % 2];
                break;
            }
            case FONT: {
                // A level narrower or lower than 16 pixels would give a cell of 0 and a division
                // by zero, so a cell is at least one pixel.
                int cw = w / 16 > 0 ? w / 16 : 1;
                int ch = h / 16 > 0 ? h / 16 : 1;
                int code = (y / ch) * 16 + x / cw;
                // Glyph pixels grow with the cell: a 16-pixel cell draws them 2 x 2. Subtracting 1
                // below leaves a margin of one glyph pixel at the left and top, where gx or gy is
                // -1 and texture_font_pixel answers false. In 8-pixel cells 'A' (65) is in column
                // 1, row 4, with its glyph starting at x = 9, y = 33.
                int scale = cw / 8 > 0 ? cw / 8 : 1;
                int gx = (x % cw) / scale - 1;
                int gy = (y % ch) / scale - 1;
                // A side that is no multiple of 16 leaves pixels past the sixteenth cell. At a
                // height of 72 cells are 4 high and y = 68 gives code 272, which the cast to char
                // would wrap to 16 without this limit.
                p = code < 256 && texture_font_pixel(code, gx, gy) ? 0xFFFFFFFFu : 0;
                break;
            }
            default:
                break;
            }
            out[static_cast<std::size_t>(y) * w + x] = p;
        }
    }
    return out;
}

int texture_source_parse(const std::string& text, TextureSource* image, TextureSourceError* error) {
    *image = TextureSource();
    bool sized = false;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline splits at the line feed only, so a source with CR LF line ends would keep the
        // carriage return in its last word.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> w = tool_split_words(line);
        if (w.empty()) {
            continue;
        }
        const std::string& keyword = w[0];
        bool pattern = keyword == "solid" || keyword == "gradient" || keyword == "checker" ||
                       keyword == "font";
        // Tested before the arguments are read, so a second pattern is refused even when it
        // repeats the first. kind is set only once a pattern's arguments have passed. levels,
        // alpha and quality have no such test, and a later statement replaces an earlier one.
        if (pattern && image->kind != TextureSource::NONE) {
            return fail(error, number, "the pixels are given twice");
        }
        if (keyword == "size") {
            if (sized) {
                return fail(error, number, "size given twice");
            }
            if (w.size() != 3 || !tool_parse_int(w[1], 1, 4096, &image->width) ||
                !tool_parse_int(w[2], 1, 4096, &image->height)) {
                return fail(error, number, "size needs a width and a height from 1 to 4096");
            }
            sized = true;
        } else if (keyword == "solid") {
            if (w.size() != 2 || !parse_colour(w[1], &image->colours[0])) {
                return fail(error, number, "solid needs a colour 0xAARRGGBB");
            }
            image->kind = TextureSource::SOLID;
        } else if (keyword == "gradient") {
            if ((w.size() != 3 && !(w.size() == 4 && w[3] == "vertical")) ||
                !parse_colour(w[1], &image->colours[0]) ||
                !parse_colour(w[2], &image->colours[1])) {
                return fail(error, number,
                            "gradient needs two colours 0xAARRGGBB and may be vertical");
            }
            image->vertical = w.size() == 4;
            image->kind = TextureSource::GRADIENT;
        } else if (keyword == "checker") {
            if (w.size() != 4 || !tool_parse_int(w[1], 1, 4096, &image->cell) ||
                !parse_colour(w[2], &image->colours[0]) ||
                !parse_colour(w[3], &image->colours[1])) {
                return fail(error, number, "checker needs a cell size and two colours 0xAARRGGBB");
            }
            image->kind = TextureSource::CHECKER;
        } else if (keyword == "font") {
            if (w.size() != 2 || !tool_parse_int(w[1], 8, 256, &image->cell)) {
                return fail(error, number, "font needs a cell size from 8 to 256");
            }
            image->kind = TextureSource::FONT;
        } else if (keyword == "levels") {
            if (w.size() != 2 || !tool_parse_int(w[1], 1, 16, &image->levels)) {
                return fail(error, number, "levels needs 1 to 16");
            }
        } else if (keyword == "alpha") {
            if (w.size() != 1) {
                return fail(error, number, "alpha takes nothing");
            }
            image->alpha = true;
        } else if (keyword == "quality") {
            if (w.size() != 2 || !tool_parse_int(w[1], 1, 100, &image->quality)) {
                return fail(error, number, "quality needs 1 to 100");
            }
        } else {
            return fail(error, number, "unknown keyword \"" + keyword + "\"");
        }
    }
    if (!sized) {
        return fail(error, 0, "no size given");
    }
    if (image->kind == TextureSource::NONE) {
        return fail(error, 0, "no pixels given");
    }
    // Checked last because size and font may come in either order. A cell of 8 needs a size of 128
    // x 128, and the largest cell, 256, just reaches the size limit of 4096.
    if (image->kind == TextureSource::FONT &&
        (image->width != 16 * image->cell || image->height != 16 * image->cell)) {
        return fail(error, 0, "a font sheet is 16 cells wide and high");
    }
    return 0;
}
