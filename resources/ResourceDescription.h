#pragma once

#include <cstdint>

// Room of a line of a description, terminator included; longer lines are cut
// to it (the walk still steps over the whole line).
constexpr int RES_LINE_SIZE = 4096;
// Room of a word read with "%s" without a width, terminator included.
constexpr int RES_WORD_SIZE = 1025;

// The line walk over a resource's text description: a block of length bytes
// that need end neither with a LF nor with a terminator. Each line keeps its
// line end; the walk stops at the block's length or at a NUL byte, whichever
// comes first, and never reads past either.
class ResourceDescription {
public:
    // data may be null (no description: no lines).
    ResourceDescription(const void* data, uint32_t length);

    // Copies the next line (through its LF, at most RES_LINE_SIZE - 1 bytes)
    // and a terminator into line, which has RES_LINE_SIZE bytes. False when
    // no line is left.
    bool nextLine(char* line);

    // Reads the first word of line with "%s" into word (RES_WORD_SIZE bytes);
    // false for a line without one.
    static bool readKey(const char* line, char* word);
    // Whether a word read by readKey is key, letter case ignored.
    static bool isKey(const char* word, const char* key);

    // Walks the description of length bytes at data and calls
    // read(line, key) for every line that has a first word; key holds that
    // word (RES_WORD_SIZE bytes, free for the reader to scan into again).
    template <class Reader>
    static void forEachKey(const void* data, uint32_t length, Reader&& read) {
        ResourceDescription description(data, length);
        char line[RES_LINE_SIZE];
        char key[RES_WORD_SIZE];
        while (description.nextLine(line)) {
            if (readKey(line, key)) {
                read(static_cast<const char*>(line), key);
            }
        }
    }

private:
    const char* text;
    uint32_t length;
    uint32_t at = 0;
};
