#pragma once

#include <cstdint>

// Room of one line of a text block or description, terminator included;
// longer lines are cut to it (the walk still steps over the whole line).
constexpr int RES_TEXT_LINE_SIZE = 4096;
// Room of a word read with "%s" without a width, terminator included.
constexpr int RES_TEXT_WORD_SIZE = 1025;

// The line of data (length bytes, which need end neither with a LF nor with a
// terminator) that starts at *at: through its LF, or up to a NUL byte (which
// ends the line and is stepped over), or up to the end. Copies it, cut to
// size - 1 bytes, and a terminator into line and moves *at behind it. False,
// with an empty line, when *at is at or past the end. Never reads past length.
bool res_data_line(const uint8_t* data, uint32_t length, uint32_t* at, char* line, int size);

// Cuts the line end (LF and a CR before it) off line.
void res_cut_line_end(char* line);

// The first word of line, read with "%s", into word (RES_TEXT_WORD_SIZE
// bytes); false for a line without one.
bool res_line_key(const char* line, char* word);
