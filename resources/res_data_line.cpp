/*
 * Walks a byte block line by line, with the caller's offset as the only state between calls, and
 * splits off line ends and first words.
 */
#include "resources/res_data_line.h"

#include "platform/sys_text.h"

bool res_data_line(const uint8_t* data, uint32_t length, uint32_t* at, char* line, int size) {
    line[0] = 0;
    if (data == nullptr || *at >= length) {
        return false;
    }
    int used = 0;
    while (*at < length) {
        uint8_t c = data[(*at)++];
        if (c == 0) {
            break;
        }
        // With size 4, "abcdef" and a LF give "abc", while *at moves on by 7.
        if (used < size - 1) {
            line[used++] = static_cast<char>(c);
        }
        if (c == '\n') {
            break;
        }
    }
    line[used] = 0;
    return true;
}

void res_cut_line_end(char* line) {
    int n = sys_strlen(line);
    // The LF must go first, since only then is a CR before it the last character.
    if (n > 0 && line[n - 1] == '\n') {
        line[--n] = 0;
    }
    if (n > 0 && line[n - 1] == '\r') {
        line[--n] = 0;
    }
}

bool res_line_key(const char* line, char* word) {
    word[0] = 0;
    return sys_sscanf(line, "%s", word) == 1 && word[0] != 0;
}
