/*
 * Builds a zero-terminated text in one heap buffer, where a non-empty append first passes through
 * reserve, and a failed growth sets broken, after which appends do nothing and take gives null.
 */
#include "script/compiler/CompilerText.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"

#include <cstring>

CompilerText::~CompilerText() {
    sys_free(buffer);
}

bool CompilerText::reserve(int more) {
    if (broken) {
        return false;
    }
    if (used + more + 1 <= room) {
        return true;
    }
    // A first append of 5 gets 5 + 1 + 16 = 22 bytes; 20 more then need 26, so doubling wins and
    // room becomes 44.
    int wanted = room * 2 > used + more + 1 ? room * 2 : used + more + 1 + 16;
    auto* grown = static_cast<char*>(sys_realloc(buffer, wanted));
    if (grown == nullptr) {
        broken = true;
        return false;
    }
    buffer = grown;
    room = wanted;
    return true;
}

void CompilerText::append(const char* text, int length) {
    if (length <= 0 || !reserve(length)) {
        return;
    }
    std::memcpy(buffer + used, text, static_cast<std::size_t>(length));
    used += length;
    buffer[used] = '\0';
}

void CompilerText::append(const char* text) {
    if (text != nullptr) {
        append(text, sys_strlen(text));
    }
}

void CompilerText::appendChar(char character) {
    append(&character, 1);
}

char* CompilerText::take() {
    if (broken) {
        return nullptr;
    }
    // An empty builder must still hand over a real block, so one is allocated here and terminated
    // below.
    if (buffer == nullptr && !reserve(0)) {
        return nullptr;
    }
    if (used == 0) {
        buffer[0] = '\0';
    }
    char* text = buffer;
    buffer = nullptr;
    used = 0;
    room = 0;
    return text;
}
