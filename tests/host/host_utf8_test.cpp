#include "host/host_utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(HostUtf8, DecodesOneCodePointAndTakesItsBytes) {
    struct Row {
        const char* text;
        unsigned code;
        int taken;
    };
    const Row rows[] = {
        {"a", 'a', 1},
        {"\xC3\xA9x", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC3z", 0xC3, 1},    // a lead byte without its continuation stands for itself
        {"\xE2\x82", 0xE2, 1}, // cut short by the end of the text
        {"\x80", 0x80, 1},     // a stray continuation byte
    };
    for (const Row& row : rows) {
        unsigned code = 0;
        EXPECT_EQ(host_utf8_next(row.text, &code), row.taken) << row.text;
        EXPECT_EQ(code, row.code) << row.text;
    }
    unsigned code = 7;
    EXPECT_EQ(host_utf8_next("", &code), 0);
    EXPECT_EQ(host_utf8_next(nullptr, &code), 0);
    EXPECT_EQ(code, 7u);
}

} // namespace
