#include "platform/sys_wildcard.h"

namespace {

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The rest of a pattern that matches an empty rest of a name: stars, and one
// final ".*" standing for "no extension".
bool matches_empty(const char* pattern) {
    while (*pattern == '*') {
        ++pattern;
    }
    if (pattern[0] == '.' && pattern[1] == '*') {
        pattern += 2;
        while (*pattern == '*') {
            ++pattern;
        }
    }
    return *pattern == 0;
}

} // namespace

bool sys_wildcard_match(const char* pattern, const char* name) {
    // Greedy matching with one back-track point: the latest '*' and the name
    // position it was tried at. Linear in practice, never recursive.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (true) {
        if (*name == 0) {
            if (matches_empty(pattern)) {
                return true;
            }
        } else if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
            continue;
        } else if (*pattern != 0 && (*pattern == '?' || fold(*pattern) == fold(*name))) {
            ++pattern;
            ++name;
            continue;
        }
        if (starPattern == nullptr || *starName == 0) {
            return false;
        }
        pattern = starPattern;
        name = ++starName;
    }
}
