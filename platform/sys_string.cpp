/*
 * Works on zero-terminated byte strings one byte at a time and keeps nothing between calls, so the
 * tokenizer's position lives with its caller. Apart from the tokenizer's text and the line
 * reader's target, pointers are used without a null check. Lengths and offsets are int.
 */
#include "platform/sys_text.h"

int sys_strlen(const char* text) {
    int length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

// The end test follows the copy, so an empty source still writes its terminator. A target that
// starts further on within the source text would overwrite that terminator before it is read, so
// the two must not overlap that way.
char* sys_strcpy(char* target, const char* source) {
    int i = 0;
    do {
        target[i] = source[i];
    } while (source[i++] != 0);
    return target;
}

char* sys_strcat(char* target, const char* source) {
    sys_strcpy(target + sys_strlen(target), source);
    return target;
}

char* sys_strncpy(char* target, const char* source, int size) {
    // Below one byte there is not even room for the terminator.
    if (size <= 0) {
        return target;
    }
    int i = 0;
    for (; i < size - 1 && source[i] != 0; ++i) {
        target[i] = source[i];
    }
    target[i] = 0;
    return target;
}

char* sys_strncat(char* target, const char* source, int size) {
    if (size <= 0) {
        return target;
    }
    // Bounded, so an unterminated or longer target is cut at size - 1 and
    // nothing beyond it is read.
    int length = 0;
    while (length < size - 1 && target[length] != 0) {
        ++length;
    }
    for (int i = 0; length < size - 1 && source[i] != 0; ++i) {
        target[length++] = source[i];
    }
    // With size 4, a target "abcdef" stops at length 3 and is cut here to "abc", while "ab" first
    // takes one byte of source.
    target[length] = 0;
    return target;
}

char* sys_strchr(const char* text, int character) {
    const char wanted = static_cast<char>(character);
    for (;; ++text) {
        if (*text == wanted) {
            return const_cast<char*>(text);
        }
        if (*text == 0) {
            return nullptr;
        }
    }
}

char* sys_strrchr(const char* text, int character) {
    const char wanted = static_cast<char>(character);
    const char* last = nullptr;
    if (wanted == 0) {
        return nullptr;
    }
    for (; *text != 0; ++text) {
        if (*text == wanted) {
            last = text;
        }
    }
    return const_cast<char*>(last);
}

char* sys_strstr(const char* text, const char* pattern) {
    if (*pattern == 0) {
        return const_cast<char*>(text);
    }
    for (; *text != 0; ++text) {
        int i = 0;
        // The terminator of text differs from any non-zero pattern byte, so the comparison cannot
        // run past it.
        while (pattern[i] != 0 && text[i] == pattern[i]) {
            ++i;
        }
        if (pattern[i] == 0) {
            return const_cast<char*>(text);
        }
    }
    return nullptr;
}

char* sys_strlwr(char* text) {
    for (char* p = text; *p != 0; ++p) {
        if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<char>(*p - 'A' + 'a');
        }
    }
    return text;
}

char* sys_strupr(char* text) {
    for (char* p = text; *p != 0; ++p) {
        if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
    return text;
}

int sys_strcmp_case(const char* a, const char* b, bool ignoreCase) {
    // Signed bytes whatever the signedness of char on the target.
    for (int i = 0;; ++i) {
        int x = static_cast<signed char>(a[i]);
        int y = static_cast<signed char>(b[i]);
        if (ignoreCase) {
            x = (x >= 'A' && x <= 'Z') ? x - 'A' + 'a' : x;
            y = (y >= 'A' && y <= 'Z') ? y - 'A' + 'a' : y;
        }
        // Compared before the end test, so the terminator takes part as 0: "" sorts before "a" but
        // after "\xC3", whose byte is -61.
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
}

char* sys_strtok(char* text, const char* delimiters, char** cursor) {
    bool isDelimiter[256] = {};
    // Lets the token loop stop at the terminator with the same lookup; the skipping loop has to
    // test for 0 itself.
    isDelimiter[0] = true;
    for (const char* d = delimiters; *d != 0; ++d) {
        isDelimiter[static_cast<unsigned char>(*d)] = true;
    }
    char* p = text != nullptr ? text : *cursor;
    while (*p != 0 && isDelimiter[static_cast<unsigned char>(*p)]) {
        ++p;
    }
    if (*p == 0) {
        *cursor = p;
        return nullptr;
    }
    char* token = p;
    while (!isDelimiter[static_cast<unsigned char>(*p)]) {
        ++p;
    }
    // For "a,,b" split at ",", the first call returns "a" and leaves the cursor on the second
    // comma; the next returns "b", so empty fields are never reported.
    if (*p != 0) {
        *p++ = 0;
    }
    *cursor = p;
    return token;
}

int sys_strline(const char* source, char* target) {
    int length = 0;
    while (source[length] != 0 && source[length] != '\n') {
        ++length;
    }
    // Through the LF, or through the terminator.
    int taken = length + 1;
    // "ab\n" and "ab" both take 3, so a caller must look at the last byte taken before advancing
    // to another line.
    if (target != nullptr) {
        for (int i = 0; i < taken; ++i) {
            target[i] = source[i];
        }
        if (source[length] == '\n') {
            target[taken] = 0;
        }
    }
    return taken;
}
