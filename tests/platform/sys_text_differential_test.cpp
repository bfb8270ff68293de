// The system's text engines beside the C library. Table one holds the rows
// where the engines' rules agree with C: both must give the same text, count
// and stored values. Table two holds the rows where the rules differ: our
// result is stated, and C must give something else, so a row that C starts to
// agree with (or that our engine stops following its rule on) fails.
#include "platform/sys_text.h"

#include "tests/support/FormatArgs.h"
#include "tests/support/ScanTargets.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

struct FormatRow {
    const char* format;
    FormatArgs args;
};

struct FormatDifference {
    FormatRow row;
    const char* ours; // the engine's text
};

struct ScanRow {
    const char* input;
    const char* format;
    const char* kinds; // see ScanTargets
};

struct ScanDifference {
    ScanRow row;
    int count; // the engine's count and stored targets
    const char* stored;
};

std::string ours_formatted(const FormatRow& row) {
    char text[128];
    row.args.apply([&](auto... args) { return sys_sprintf(text, row.format, args...); });
    return text;
}

std::string c_formatted(const FormatRow& row) {
    char text[128];
    row.args.apply(
        [&](auto... args) { return std::snprintf(text, sizeof text, row.format, args...); });
    return text;
}

// The count and the stored targets, as "count: targets".
std::string ours_scanned(const ScanRow& row) {
    ScanTargets targets(row.kinds);
    int count = targets.run(
        [&](auto a, auto b, auto c) { return sys_sscanf(row.input, row.format, a, b, c); });
    return std::to_string(count) + ": " + targets.text();
}

std::string c_scanned(const ScanRow& row) {
    ScanTargets targets(row.kinds);
    int count = targets.run(
        [&](auto a, auto b, auto c) { return std::sscanf(row.input, row.format, a, b, c); });
    return std::to_string(count) + ": " + targets.text();
}

const FormatRow kFormatAgrees[] = {
    {"%d", int_arg(42)},
    {"%i", int_arg(-42)},
    {"%3d", int_arg(42)},
    {"%1d", int_arg(12345)},
    {"%5d", int_arg(-5)},
    {"%05d", int_arg(-5)},
    {"%07i", int_arg(1234)},
    {"%d", int_arg(INT_MIN)},
    {"%012d", int_arg(INT_MIN)},
    {"%d", int_arg(INT_MAX)},
    {"%d;%d", int_args(-1, 0)},
    {"%x", unsigned_arg(0xFFFFFFFFu)},
    {"%08X", unsigned_arg(255)},
    {"%4x", unsigned_arg(255)},
    {"%08x", unsigned_arg(0x1F)},
    {"%X", unsigned_arg(0xABCDEF01u)},
    {"0x%x", unsigned_arg(0x7FFFFFFFu)},
    {"%c", int_arg('A')},
    {"%c", int_arg(0x141)},
    {"<%c>", int_arg(' ')},
    {"%%", no_args()},
    {"100%% sure", no_args()},
    {"plain text, no conversion", no_args()},
    {"[%s]", string_arg("word")},
    {"[%s]", string_arg("")},
    {"%.2f", double_arg(0.25)},
    {"%.1f", double_arg(-0.5)},
    {"%.3f", double_arg(1.125)},
};

const FormatDifference kFormatDiffers[] = {
    // "%f" truncates, shows at most 8 decimals and drops trailing zeros.
    {{"%.2f", double_arg(1.999)}, "1.99"},
    {{"%.0f", double_arg(2.9)}, "2"},
    {{"%f", double_arg(1.15)}, "1.14999999"},
    {{"%.10f", double_arg(0.5)}, "0.50000000"},
    {{"%f", double_arg(3.0)}, "3.0"},
    {{"%f", double_arg(0.5)}, "0.5"},
    // The width belongs to the integer part, after the '-'.
    {{"%5.1f", double_arg(-3.5)}, "-    3.5"},
    {{"%f", double_arg(-0.0)}, "0.0"},
    {{"%f", double_arg(2147483648.0)}, "nan"},
    // Strings pad on the right, also under '0'; precision is ignored.
    {{"%5s|", string_arg("ab")}, "ab   |"},
    {{"%05s|", string_arg("ab")}, "ab   |"},
    {{"%.2s", string_arg("abcd")}, "abcd"},
    {{"%.3d", int_arg(5)}, "5"},
    {{"%5c|", int_arg('A')}, "A|"},
    // Letters the engine does not know write nothing and take no argument.
    {{"%u %d", int_args(5, 7)}, " 5"},
    {{"%-5d", int_arg(7)}, "5d"},
};

const ScanRow kScanAgrees[] = {
    {"  12,3.5", "%d,%f", "if"},  {" -12", "%d", "i"},        {"\t-7 \n 8", "%d %d", "ii"},
    {"1;2,3", "%d;%d,%d", "iii"}, {"1,2", "%d , %d", "ii"},   {"0x1F", "%x", "u"},
    {" 0XfF", "%x", "u"},         {"abc def", "%s %s", "ss"}, {"abcdef", "%2s%s", "ss"},
    {"3.5", "%f", "f"},           {"-0.25", "%f", "f"},       {" 1.125 ", "%f", "f"},
    {"2.71828", "%f", "f"},       {"-1024.5", "%f", "f"},     {"1,x", "%d,%d", "ii"},
    {"a5", "b%d", "i"},           {"12abc", "%d%s", "is"},    {" x", "%c", "c"},
    {"ab", "%c%c", "cc"},
};

const ScanDifference kScanDiffers[] = {
    // Suppressed conversions count.
    {{"1 2", "%*d %d", "i"}, 2, "2"},
    // "%x" needs "0x"; "%d" reads it.
    {{"1F", "%x", "u"}, 0, "~"},
    {{"0x1F", "%d", "i"}, 1, "31"},
    // '+' is refused; the width does not limit "%d".
    {{"+5", "%d", "i"}, 0, "~"},
    {{"12345", "%2d", "i"}, 1, "12345"},
    // No exponent, and a leading digit is required.
    {{"1e3", "%f", "f"}, 1, "1"},
    {{".5", "%f", "f"}, 0, "~"},
    {{"-3.25", "%.1f", "f"}, 1, "-3.20000005"},
    // "%s" stops at the format's next character.
    {{"a=b", "%s=", "s"}, 1, "a"},
    // Letters of either case.
    {{"5", "%D", "i"}, 1, "5"},
    // An empty input gives 0, not the end-of-input answer.
    {{"", "%d", "i"}, 0, "~"},
};

} // namespace

TEST(SysTextDifferential, FormatAgreesWithC) {
    for (const FormatRow& row : kFormatAgrees) {
        EXPECT_EQ(ours_formatted(row), c_formatted(row)) << row.format;
    }
}

TEST(SysTextDifferential, FormatDiffersFromC) {
    for (const FormatDifference& difference : kFormatDiffers) {
        const FormatRow& row = difference.row;
        EXPECT_EQ(ours_formatted(row), difference.ours) << row.format;
        EXPECT_NE(c_formatted(row), difference.ours) << row.format;
    }
}

TEST(SysTextDifferential, ScanAgreesWithC) {
    for (const ScanRow& row : kScanAgrees) {
        EXPECT_EQ(ours_scanned(row), c_scanned(row))
            << '"' << row.input << "\" with " << row.format;
    }
}

TEST(SysTextDifferential, ScanDiffersFromC) {
    for (const ScanDifference& difference : kScanDiffers) {
        const ScanRow& row = difference.row;
        std::string ours = std::to_string(difference.count) + ": " + difference.stored;
        EXPECT_EQ(ours_scanned(row), ours) << '"' << row.input << "\" with " << row.format;
        EXPECT_NE(c_scanned(row), ours) << '"' << row.input << "\" with " << row.format;
    }
}

TEST(SysTextDifferential, NumberReadersDifferFromC) {
    EXPECT_EQ(sys_atoi("0x10"), 16);
    EXPECT_NE(std::atoi("0x10"), 16);
    EXPECT_EQ(sys_atof(".5"), 0.0f);
    EXPECT_NE(std::atof(".5"), 0.0);
}
