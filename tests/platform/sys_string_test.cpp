/*
 * Checks the system's own string functions, mostly with tables of inputs and exact results.
 * Functions that write do so into a guarded buffer, which also shows whether a byte outside the
 * expected range was touched. Several rules are not those of the C library: bounded copies end in
 * a terminator without padding, comparison answers exactly -1, 0 or 1, and a backward search does
 * not find the terminator. Bytes above 0x7F appear in many rows because a signed char makes them
 * negative.
 */
#include "platform/sys_text.h"

#include "tests/support/GuardBuffer.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

TEST(SysString, LengthCopyAndAppend) {
    EXPECT_EQ(sys_strlen(""), 0);
    EXPECT_EQ(sys_strlen("abc"), 3);
    GuardBuffer<8> buffer;
    EXPECT_EQ(sys_strcpy(buffer.data(), "abc"), buffer.data());
    EXPECT_STREQ(buffer.data(), "abc");
    // 3 and 4 characters with the terminator fill the 8 bytes exactly, so one byte too many would
    // hit the guard.
    EXPECT_EQ(sys_strcat(buffer.data(), "defg"), buffer.data());
    EXPECT_STREQ(buffer.data(), "abcdefg");
    EXPECT_STREQ(sys_strcpy(buffer.data(), ""), "");
}

TEST(SysString, BoundedCopyWritesOnlyInsideSize) {
    struct Row {
        const char* source;
        int size;
        const char* expected; // null: nothing written
    };
    // The size includes the terminator: at 4, "abcdef" keeps three characters. A size of 1 leaves
    // room for the terminator alone, and 0 or less writes nothing, not even that.
    static const Row rows[] = {
        {"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"ab", 4, "ab"},
        {"x", 1, ""},         {"x", 0, nullptr}, {"x", -3, nullptr},
    };
    for (const Row& row : rows) {
        GuardBuffer<8> buffer;
        EXPECT_EQ(sys_strncpy(buffer.data(), row.source, row.size), buffer.data());
        if (row.expected == nullptr) {
            EXPECT_TRUE(buffer.untouchedFrom(0)) << row.size;
            continue;
        }
        EXPECT_STREQ(buffer.data(), row.expected);
        // No zero padding: only the text and its terminator are written.
        EXPECT_TRUE(buffer.untouchedFrom(std::strlen(row.expected) + 1)) << row.source;
    }
}

TEST(SysString, BoundedAppendWritesOnlyInsideSize) {
    struct Row {
        const char* target;
        const char* source;
        int size;
        const char* expected;
    };
    // The size is that of the whole target, not of the part added: "abc" and "de" need 6, and at 5
    // the "e" is lost. A target already longer than the size is cut to fit, while a size of 0 or
    // less leaves it as it was.
    static const Row rows[] = {
        {"abc", "de", 5, "abcd"},   {"abc", "de", 6, "abcde"}, {"abc", "de", 8, "abcde"},
        {"abcdef", "xy", 4, "abc"}, {"abc", "", 4, "abc"},     {"", "de", 1, ""},
        {"abc", "de", 0, "abc"},    {"abc", "de", -1, "abc"},
    };
    for (const Row& row : rows) {
        GuardBuffer<8> buffer;
        // The C library sets the target up, so the row depends on no other function under test.
        std::strcpy(buffer.data(), row.target);
        EXPECT_EQ(sys_strncat(buffer.data(), row.source, row.size), buffer.data());
        EXPECT_STREQ(buffer.data(), row.expected) << row.target << " + " << row.source;
        // Past both the size and the text the test itself put there.
        int end = std::max(row.size, static_cast<int>(std::strlen(row.target)) + 1);
        EXPECT_TRUE(buffer.untouchedFrom(end)) << row.target << " size " << row.size;
    } // the guard in front of the buffer proves that size 0 stores nothing at target[-1]

    // A target without a terminator inside size is cut, and nothing past it is read.
    GuardBuffer<8> full;
    std::memset(full.data(), 'x', 8);
    sys_strncat(full.data(), "yz", 8);
    // The last of the 8 bytes becomes the terminator and nothing of "yz" fits. Both strings are
    // built with a length of 8 so that the terminator is compared too.
    EXPECT_EQ(std::string(full.data(), 8), std::string("xxxxxxx\0", 8));
}

TEST(SysString, Searches) {
    static const char text[] = "abcabc\xC3";
    EXPECT_EQ(sys_strchr(text, 'b'), text + 1);
    // The forward search counts the terminator, at index 7, as part of the text. The backward
    // search below does not and gives null for 0.
    EXPECT_EQ(sys_strchr(text, 0), text + 7);
    EXPECT_EQ(sys_strchr(text, 'z'), nullptr);
    // The argument is the positive 0xC3, but the byte in the text may be negative as a char, so
    // the match must compare them as bytes.
    EXPECT_EQ(sys_strchr(text, 0xC3), text + 6);
    EXPECT_EQ(sys_strrchr(text, 'b'), text + 4);
    EXPECT_EQ(sys_strrchr(text, 0), nullptr);
    EXPECT_EQ(sys_strrchr(text, 'z'), nullptr);
    EXPECT_EQ(sys_strrchr(text, 0xC3), text + 6);

    struct Row {
        const char* text;
        const char* pattern;
        int at; // -1: not found
    };
    static const Row rows[] = {
        {"abcabc", "ca", 2}, {"abc", "", 0},   {"", "", 0},     {"", "a", -1},
        {"abc", "abcd", -1}, {"aab", "ab", 1}, {"abc", "c", 2}, {"abab", "bb", -1},
    };
    for (const Row& row : rows) {
        const char* found = sys_strstr(row.text, row.pattern);
        // Pointers are compared and not text, so the match must be at the right place inside the
        // given string.
        const char* expected = row.at < 0 ? nullptr : row.text + row.at;
        EXPECT_EQ(found, expected) << row.text << " / " << row.pattern;
    }
}

TEST(SysString, CaseChangesOnlyAsciiLetters) {
    // '@' and '[' stand just outside A to Z, and '`' and '{' just outside a to z, so a range wrong
    // by one would change them. Bytes above 0x7F stay as they are.
    char lower[] = "AbZ-\xC4[@`{z";
    EXPECT_EQ(sys_strlwr(lower), lower);
    EXPECT_STREQ(lower, "abz-\xC4[@`{z");
    char upper[] = "aBz-\xE4[@`{Z";
    EXPECT_EQ(sys_strupr(upper), upper);
    EXPECT_STREQ(upper, "ABZ-\xE4[@`{Z");
}

TEST(SysString, CompareSignedBytesAnswersMinusOneZeroOne) {
    struct Row {
        const char* a;
        const char* b;
        bool ignoreCase;
        int expected;
    };
    // As a signed byte 0xC3 is -61, so it sorts before 'a' and even before the terminator.
    // Ignoring case compares in lower case: '[' is 91, above 'A' at 65 but below 'a' at 97, which
    // turns the answer round. 0xC4 and 0xE4 are not folded together.
    static const Row rows[] = {
        {"ABC", "abd", true, -1}, {"a", "B", false, 1},      {"abc", "abc", false, 0},
        {"ABC", "abc", true, 0},  {"ABC", "abc", false, -1}, {"z", "a", false, 1},
        {"ab", "abc", false, -1}, {"abc", "ab", false, 1},   {"", "", true, 0},
        {"\xC3", "a", false, -1}, {"a", "\xC3", false, 1},   {"\xC3", "", false, -1},
        {"[", "A", false, 1},     {"[", "A", true, -1},      {"\xC4", "\xE4", true, -1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(sys_strcmp_case(row.a, row.b, row.ignoreCase), row.expected)
            << row.a << " / " << row.b << (row.ignoreCase ? " ignoring case" : "");
    }
}

TEST(SysString, TokenizerCutsAndKeepsItsCursor) {
    struct Row {
        const char* text;
        const char* delimiters;
        const char* tokens; // joined with '|'
    };
    // Runs of delimiters count as one and give no empty tokens, and with no delimiters the whole
    // text is one token. The last literal is split because "\xFFb" would read the b as another hex
    // digit.
    static const Row rows[] = {
        {",,a,b", ",", "a|b"},
        {"a b;;c ", " ;", "a|b|c"},
        {"", ",", ""},
        {",,,", ",", ""},
        {"abc", "", "abc"},
        {"a\xFF"
         "b",
         "\xFF", "a|b"},
    };
    for (const Row& row : rows) {
        // The tokenizer cuts by writing into the text, so it needs a copy and not the literal.
        char text[32];
        std::strcpy(text, row.text);
        char* cursor = nullptr;
        std::string tokens;
        // The first call passes the text; the later ones pass null and go on from the cursor,
        // which the caller keeps.
        for (char* token = sys_strtok(text, row.delimiters, &cursor); token != nullptr;
             token = sys_strtok(nullptr, row.delimiters, &cursor)) {
            tokens += (tokens.empty() ? "" : "|") + std::string(token);
        }
        EXPECT_EQ(tokens, row.tokens) << row.text;
        // Once at the end, the cursor rests on the terminator.
        EXPECT_EQ(cursor, text + std::strlen(row.text)) << row.text;
        // Asking again at the end must still give null, not read past the terminator.
        EXPECT_EQ(sys_strtok(nullptr, row.delimiters, &cursor), nullptr);
    }
}

TEST(SysString, LineCopiesThroughItsEnd) {
    struct Row {
        const char* source;
        int taken;
        const char* line;
    };
    // The count takes in the newline, or the terminator where there is none: "ab\ncd" gives 3, and
    // so does "cd", with 2 characters and its terminator. An empty text therefore gives 1, not 0.
    static const Row rows[] = {
        {"ab\ncd", 3, "ab\n"}, {"cd", 3, "cd"},        {"", 1, ""},
        {"\n", 1, "\n"},       {"a\r\nb", 3, "a\r\n"},
    };
    for (const Row& row : rows) {
        GuardBuffer<8> buffer;
        EXPECT_EQ(sys_strline(row.source, buffer.data()), row.taken) << row.source;
        EXPECT_STREQ(buffer.data(), row.line);
        EXPECT_TRUE(buffer.untouchedFrom(std::strlen(row.line) + 1)) << row.source;
        // Without a buffer the line is only measured, and the count must be the same.
        EXPECT_EQ(sys_strline(row.source, nullptr), row.taken);
    }
}
