/*
 * Walks a text block line by line within its length and takes the first word of a line as its key.
 * The position is the only state that changes: nextLine advances it, while readKey and isKey work
 * on the copied line alone.
 */
#include "resources/ResourceDescription.h"

#include "platform/sys_text.h"

// Null data forces the length to 0, so nextLine stops before it touches the text.
ResourceDescription::ResourceDescription(const void* data, uint32_t size)
    : text(static_cast<const char*>(data)), length(data != nullptr ? size : 0) {}

bool ResourceDescription::nextLine(char* line) {
    if (at >= length || text[at] == 0) {
        return false;
    }
    int copied = 0;
    while (at < length && text[at] != 0) {
        const char character = text[at++];
        // A line of 5000 bytes yields its first 4095; the rest, its LF included, is stepped over.
        if (copied < RES_LINE_SIZE - 1) {
            line[copied++] = character;
        }
        if (character == '\n') {
            break;
        }
    }
    line[copied] = 0;
    return true;
}

bool ResourceDescription::readKey(const char* line, char* word) {
    word[0] = 0;
    return sys_sscanf(line, "%s", word) >= 1 && word[0] != 0;
}

bool ResourceDescription::isKey(const char* word, const char* key) {
    return sys_strcmp_case(word, key, true) == 0;
}
