/*
 * Splits an object's creation text into a file name and an optional token for a text in memory,
 * then feeds the chosen source to the cfg parser. Call read before parse: parse goes by the stored
 * token, where nonzero means memory and zero means the file name.
 */
#include "world/DescriptorSource.h"

#include "platform/sys_cfg.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"

#include <cstring>

namespace {

// The blanks that end a word of sys_sscanf's "%s".
bool is_blank(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

} // namespace

void DescriptorSource::read(const char* creation) {
    const char* at = creation != nullptr ? creation : "";
    while (is_blank(*at)) {
        ++at;
    }
    const char* word = at;
    while (*at != 0 && !is_blank(*at)) {
        ++at;
    }
    int size = static_cast<int>(at - word);
    // A word of 255 characters still fits with its terminator; one of 256 sets the flag and is
    // kept as its first 255.
    fileTooLong = size >= WORLD_DESCRIPTOR_NAME_SIZE;
    int kept = fileTooLong ? WORLD_DESCRIPTOR_NAME_SIZE - 1 : size;
    std::memcpy(file, word, static_cast<size_t>(kept));
    file[kept] = 0;
    // Scanning resumes just after the word, so "- 7 120" gives file "-", text 7 and length 120.
    sys_sscanf(at, "%d %d", &text, &length);
}

int DescriptorSource::parse(const CfgKeyword* table, void* context) {
    if (text != 0) {
        const char* named = static_cast<const char*>(sys_token_get(text, TOKEN_TEXT));
        if (named == nullptr) {
            return 0;
        }
        int size = 0;
        while (size < length && named[size] != 0) {
            ++size;
        }
        // The parser writes a zero over each line end: it gets a copy.
        char* copy = static_cast<char*>(sys_alloc(size + 1));
        if (copy == nullptr) {
            return 0;
        }
        std::memcpy(copy, named, static_cast<size_t>(size));
        copy[size] = 0;
        sys_cfg_parse_buffer(copy, size, table, context);
        sys_free(copy);
        return 1;
    }
    if (fileTooLong) {
        sys_cfg_report_unreadable(file);
        return 0;
    }
    return sys_cfg_parse_file(file, table, context);
}
