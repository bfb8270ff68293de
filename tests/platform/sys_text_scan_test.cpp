#include "platform/sys_text.h"

#include "tests/support/GuardBuffer.h"
#include "tests/support/ScanTargets.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct ScanRow {
    const char* input;
    const char* format;
    const char* kinds; // see ScanTargets
    int count;
    const char* stored; // ScanTargets::matches; "~" an untouched target
};

const ScanRow kScans[] = {
    // Decimals, literal separators, whitespace.
    {"  12,3.5", "%d,%f", "if", 2, "12|3.5"},
    {"  -12", "%d", "i", 1, "-12"},
    {" \t\n\v\f\r5", "%d", "i", 1, "5"},
    {"1 2", "%d%d", "ii", 2, "1|2"},
    {"1    2", "%d %d", "ii", 2, "1|2"},
    {"1,x", "%d,%d", "ii", 1, "1|~"},
    {"a5", "b%d", "i", 0, "~"},
    {"5", "%d ", "i", 1, "5"},
    {"12abc", "%d%s", "is", 2, "12|abc"},
    // Hexadecimal only after "0x"; "%d" accepts it too.
    {"0x1F", "%d", "i", 1, "31"},
    {"0X1f", "%u", "u", 1, "31"},
    {"0x1F", "%x", "u", 1, "31"},
    {" 0xffffffff", "%X", "u", 1, "4294967295"},
    {"1F", "%x", "u", 0, "~"},
    {"0x", "%x", "u", 0, "~"},
    {"0xg", "%d", "i", 0, "~"},
    {"-0x10", "%d%s", "is", 2, "0|x10"},
    // 32-bit wrap-around, '-' and '+'.
    {"4294967297", "%d", "i", 1, "1"},
    {"2147483648", "%d", "i", 1, "-2147483648"},
    {"-2147483648", "%d", "i", 1, "-2147483648"},
    {"+5", "%d", "i", 0, "~"},
    {"-7", "%u", "u", 1, "7"},
    {"12345", "%2d", "i", 1, "12345"},
    // Floats: a leading digit, precision-limited decimals, no exponent.
    {"-3.25", "%.1f", "f", 1, "-3.2"},
    {"-3.25", "%.1f%d", "fi", 1, "-3.2|~"},
    {".5", "%f", "f", 0, "~"},
    {"-.5", "%f", "f", 0, "~"},
    {"3.", "%f", "f", 1, "3"},
    {"1e3", "%f%s", "fs", 2, "1|e3"},
    {"-0.5", "%f", "f", 1, "-0.5"},
    {"1.123456789", "%f", "f", 1, "1.123456789"},
    {"0.000000000000000000001", "%f", "f", 1, "0"},
    {"7 8.5", "%ld %lf", "if", 2, "7|8.5"},
    // Words stop at whitespace, the format's next character or the width.
    {"abc def", "%s %s", "ss", 2, "abc|def"},
    {"a=b", "%s=", "s", 1, "a"},
    {"a=b", "%s=%s", "ss", 2, "a|b"},
    {"abcdef", "%3s%s", "ss", 2, "abc|def"},
    {"ab%cd", "%s%%", "ss", 1, "ab|~"},
    {"", "%s", "s", 1, ""},
    // Characters, whitespace included; none at the end of the input.
    {" x", "%c", "c", 1, " "},
    {"ab", "%c%c", "cc", 2, "a|b"},
    {"a", "%c%c%d", "cci", 1, "a|~|~"},
    // Suppressed conversions are counted; unknown ones take their argument.
    {"1 2", "%*d %d", "i", 2, "2"},
    {"1 2", "%i %d", "ii", 1, "~|1"},
    {"7", "%%%d", "ii", 1, "~|7"},
    {"5 ab", "%D %S", "is", 2, "5|ab"},
    // An empty input converts nothing but a word.
    {"", "%d", "i", 0, "~"},
    {"", "%f", "f", 0, "~"},
    {"", "%x", "u", 0, "~"},
    {"", "%c", "c", 0, "~"},
    {"   ", "%d", "i", 0, "~"},
    // A format that ends inside a conversion ends the scan.
    {"3 4", "%d %", "ii", 1, "3|~"},
    {"3 4", "%d %5l", "ii", 1, "3|~"},
};

// A heap copy of exactly the text and its terminator: under the sanitizer
// build a read past the terminator fails the test.
std::unique_ptr<char[]> exact_copy(const char* text) {
    std::size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return copy;
}

} // namespace

TEST(SysTextScan, ConversionsCountAndStore) {
    for (const ScanRow& row : kScans) {
        auto input = exact_copy(row.input);
        auto format = exact_copy(row.format);
        ScanTargets targets(row.kinds);
        int count = targets.run(
            [&](auto a, auto b, auto c) { return sys_sscanf(input.get(), format.get(), a, b, c); });
        EXPECT_EQ(count, row.count) << '"' << row.input << "\" with " << row.format;
        EXPECT_TRUE(targets.matches(row.stored))
            << '"' << row.input << "\" with " << row.format << ": " << targets.text()
            << ", expected " << row.stored;
    }
}

TEST(SysTextScan, NullInputOrFormatGivesZero) {
    int value = 9;
    EXPECT_EQ(sys_sscanf(nullptr, "%d", &value), 0);
    EXPECT_EQ(sys_sscanf("5", nullptr, &value), 0);
    EXPECT_EQ(value, 9);
}

TEST(SysTextScan, WordsStopAtTheWidthDefaulting1024) {
    std::string longWord(2000, 'a');
    {
        GuardBuffer<1025> word;
        EXPECT_EQ(sys_sscanf(longWord.c_str(), "%s", word.data()), 1);
        EXPECT_EQ(std::strlen(word.data()), 1024u);
    }
    {
        GuardBuffer<1025> word;
        EXPECT_EQ(sys_sscanf(longWord.c_str(), "%0s", word.data()), 1);
        EXPECT_EQ(std::strlen(word.data()), 1024u);
    }
    GuardBuffer<6> word;
    EXPECT_EQ(sys_sscanf(longWord.c_str(), "%5s", word.data()), 1);
    EXPECT_STREQ(word.data(), "aaaaa");
}

TEST(SysTextScan, AtoiAndAtof) {
    struct Row {
        const char* text;
        int integer;
        float real;
    };
    static const Row rows[] = {
        {"0x10", 16, 0.0f}, {"-12", -12, -12.0f}, {"  7x", 7, 7.0f}, {"2.5", 2, 2.5f},
        {".5", 0, 0.0f},    {"abc", 0, 0.0f},     {"", 0, 0.0f},     {"-0.25", 0, -0.25f},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(sys_atoi(row.text), row.integer) << row.text;
        EXPECT_EQ(sys_atof(row.text), row.real) << row.text;
    }
    EXPECT_EQ(sys_atoi(nullptr), 0);
    EXPECT_EQ(sys_atof(nullptr), 0.0f);
}
