/*
 * Feeds tables of format strings and arguments to the sprintf-like functions and compares the
 * text, the return value and the bytes behind the text. One table of conversions serves both the
 * unbounded and the bounded form, so a rule changed in one engine shows up as a difference in the
 * other. The unbounded form returns 0, while the bounded form returns the length of the whole text
 * even when it is cut. The later tests cover cutting, null arguments and the two integer helpers,
 * which differ in whether they write a terminator.
 */
#include "platform/sys_text.h"

#include "tests/support/FormatArgs.h"
#include "tests/support/GuardBuffer.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A row keeps its arguments packed until apply() spreads them over a call, so the same row can be
// run several times. The expected text plus its terminator has to fit the 64-byte buffers of the
// tests that use it.
struct FormatRow {
    const char* format;
    FormatArgs args;
    const char* expected;
};

// The engine's own rules, one row each.
const FormatRow kConversions[] = {
    // Integers: width, fill, sign placement, the whole 32-bit range.
    {"%d", int_arg(42), "42"},
    {"%i", int_arg(-42), "-42"},
    {"%3d", int_arg(42), " 42"},
    {"%1d", int_arg(12345), "12345"},
    {"%5d", int_arg(-5), "   -5"},
    {"%05d", int_arg(-5), "-0005"},
    {"%d", int_arg(INT_MIN), "-2147483648"},
    {"%012d", int_arg(INT_MIN), "-02147483648"},
    {"%d", int_arg(INT_MAX), "2147483647"},
    {"%.3d", int_arg(5), "5"},
    {"%x", unsigned_arg(0xFFFFFFFFu), "ffffffff"},
    {"%08X", unsigned_arg(255), "000000FF"},
    {"%4x", unsigned_arg(255), "  ff"},
    {"%X", unsigned_arg(0xABCDEF01u), "ABCDEF01"},
    {"%x", unsigned_arg(0), "0"},
    // Length letters are skipped: "%ld" takes an int.
    {"%ld|%hd", int_args(7, 8), "7|8"},
    {"%lx", unsigned_arg(255), "ff"},
    {"%Lf", double_arg(1.5), "1.5"},
    // Characters, percent, plain text.
    {"%c", int_arg('A'), "A"},
    {"%c", int_arg(0x141), "A"},
    {"%5c|", int_arg('A'), "A|"},
    {"%%|100%%", no_args(), "%|100%"},
    {"plain text", no_args(), "plain text"},
    // Strings pad on the right, with spaces even under '0'; no precision.
    {"%5s|", string_arg("ab"), "ab   |"},
    {"%05s|", string_arg("ab"), "ab   |"},
    {"%1s|", string_arg("abc"), "abc|"},
    {"%.1s", string_arg("abc"), "abc"},
    {"%s|", string_arg(nullptr), "|"},
    {"%3s|", string_arg(nullptr), "   |"},
    // "%f": truncation, at most 8 decimals, width on the integer part.
    {"%.3f", double_arg(0.0005), "0.000"},
    {"%.12f", double_arg(0.5), "0.50000000"},
    {"%5.1f", double_arg(-3.5), "-    3.5"},
    {"%05.1f", double_arg(-3.5), "-00003.5"},
    {"%f", double_arg(0.3f), "0.30000001"},
    {"%f", double_arg(1.15), "1.14999999"},
    {"%.2f", double_arg(1.999), "1.99"},
    {"%.2f", double_arg(0.25), "0.25"},
    {"%.0f", double_arg(2.9), "2"},
    {"%.f", double_arg(2.9), "2"},
    {"%f", double_arg(0.5), "0.5"},
    {"%f", double_arg(3.0), "3.0"},
    {"%f", double_arg(-0.0), "0.0"},
    {"%f", double_arg(-0.25), "-0.25"},
    {"%f", double_arg(1e-9), "0.0"},
    {"%.3f", double_arg(-1e-9), "-0.000"},
    {"%f", double_arg(2147483647.5), "2147483647.5"},
    {"%f", double_arg(-2147483647.5), "-2147483647.5"},
    // Outside the 32-bit integer part: one fixed text, nothing converted.
    {"%f", double_arg(2147483648.0), "nan"},
    {"%f", double_arg(-2147483648.0), "nan"},
    {"%8.2f|", double_arg(1e300), "nan|"},
    {"%f", double_arg(std::numeric_limits<double>::infinity()), "nan"},
    {"%f", double_arg(-std::numeric_limits<double>::infinity()), "nan"},
    {"%05.1f", double_arg(std::numeric_limits<double>::quiet_NaN()), "nan"},
    // Any other letter writes nothing and takes no argument.
    {"%-5d", int_arg(7), "5d"},
    {"%u %d", int_args(5, 7), " 5"},
    {"%e|%d", int_arg(7), "|7"},
    {"%g%p%D|%s", string_arg("x"), "|x"},
    {"%lld", no_args(), "d"},
    // A format that ends inside a conversion writes nothing more.
    {"ab%", no_args(), "ab"},
    {"ab%05.", no_args(), "ab"},
    {"ab%l", no_args(), "ab"},
};

} // namespace

TEST(SysTextFormat, ConversionsWriteTheTextAndTerminatorOnly) {
    for (const FormatRow& row : kConversions) {
        // A fresh buffer for each row, because text left by a longer row would spoil the check of
        // the bytes behind a shorter one.
        GuardBuffer<64> buffer;
        int result = row.args.apply(
            [&](auto... args) { return sys_sprintf(buffer.data(), row.format, args...); });
        // The result is 0 and not the length, so the next check but one measures the expected text
        // instead.
        EXPECT_EQ(result, 0) << row.format;
        EXPECT_STREQ(buffer.data(), row.expected) << row.format;
        // The first byte behind the terminator: "42" fills offsets 0 to 2, so the check begins at
        // 3.
        EXPECT_TRUE(buffer.untouchedFrom(std::strlen(row.expected) + 1)) << row.format;
    }
}

TEST(SysTextFormat, BoundedFormIsTheSameEngine) {
    for (const FormatRow& row : kConversions) {
        // Larger than the longest expected text, so no row is cut here and the results can be
        // compared with the unbounded form.
        char text[64];
        int length = row.args.apply(
            [&](auto... args) { return sys_snprintf(text, sizeof text, row.format, args...); });
        EXPECT_STREQ(text, row.expected) << row.format;
        EXPECT_EQ(length, static_cast<int>(std::strlen(row.expected))) << row.format;
        // Counting alone, with no target.
        int counted = row.args.apply(
            [&](auto... args) { return sys_snprintf(nullptr, 0, row.format, args...); });
        // A first call with a null target and size 0 therefore gives the length needed, without
        // the terminator, for a second call that writes.
        EXPECT_EQ(counted, length) << row.format;
    }
}

// The result tells a caller whether the text was cut: it was if the length is not less than the
// size. For "%5.1f" with -3.5 the whole text is "-    3.5", 8 characters; a size of 5 keeps the
// first 4 and the terminator, and the result is still 8.
TEST(SysTextFormat, BoundedFormStopsAtSizeAndCountsTheWhole) {
    struct Row {
        const char* format;
        FormatArgs args;
        // Includes the terminator, so at most size - 1 characters are kept; a size of 1 leaves an
        // empty string.
        int size;
        const char* expected;
        int length;
    };
    static const Row rows[] = {
        {"%d", int_arg(123456789), 4, "123", 9},   {"%d", int_arg(123456789), 1, "", 9},
        {"abc", no_args(), 4, "abc", 3},           {"abcd", no_args(), 4, "abc", 4},
        {"%5.1f", double_arg(-3.5), 5, "-   ", 8}, {"%20s|", string_arg("x"), 8, "x      ", 21},
        {"%08X", unsigned_arg(255), 3, "00", 8},
    };
    for (const Row& row : rows) {
        GuardBuffer<16> buffer;
        int length = row.args.apply([&](auto... args) {
            return sys_snprintf(buffer.data(), row.size, row.format, args...);
        });
        EXPECT_EQ(length, row.length) << row.format;
        EXPECT_STREQ(buffer.data(), row.expected) << row.format;
        // The check begins at the size itself, since the kept text and its terminator may fill
        // everything before it.
        EXPECT_TRUE(buffer.untouchedFrom(row.size)) << row.format << " size " << row.size;
    }
    // A size of 0 or less writes nothing at all.
    for (int size : {0, -1, INT_MIN}) {
        // INT_MIN is among the sizes because computing size - 1 from it would overflow.
        GuardBuffer<16> buffer;
        // The five digits are still counted although none of them is stored.
        EXPECT_EQ(sys_snprintf(buffer.data(), size, "%d", 12345), 5);
        EXPECT_TRUE(buffer.untouchedFrom(0)) << size;
    }
}

namespace {

// Reaches the engines with a null format without tripping the format check.
int format_plain(char* target, const char* format, ...) {
    va_list args;
    // va_start needs the last named parameter, and va_end has to run in this same function, which
    // is why the result is held in a local until then.
    va_start(args, format);
    int result = sys_vsprintf(target, format, args);
    va_end(args);
    return result;
}

// The bounded counterpart; the size goes on to the engine as it was given.
int format_sized(char* target, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = sys_vsnprintf(target, size, format, args);
    va_end(args);
    return result;
}

} // namespace

TEST(SysTextFormat, NullTargetOrFormatWritesNothing) {
    GuardBuffer<16> buffer;
    // Unlike the bounded form with a null target, which counts, this one gives 0 although "%d"
    // with 5 would make one character.
    EXPECT_EQ(format_plain(nullptr, "%d", 5), 0);
    EXPECT_EQ(format_plain(buffer.data(), nullptr), 0);
    EXPECT_EQ(format_sized(buffer.data(), 16, nullptr), 0);
    // Not even a terminator is written, so after a null format the buffer can't be read as a
    // string.
    EXPECT_TRUE(buffer.untouchedFrom(0));
}

// sys_format_int returns the position behind its last character and leaves terminating to the
// caller, which suits building a longer text piece by piece. sys_itoa terminates its text and
// returns the start of the buffer.
TEST(SysTextFormat, FormatIntAndItoa) {
    struct Row {
        int value;
        // A minimum and never a limit: 12345 in width 2 keeps its five digits. A negative width
        // pads nothing.
        int width;
        // Only '0' goes between the sign and the digits, as in "-0005"; another fill goes before
        // the sign, as in "***-5".
        char fill;
        const char* expected;
    };
    static const Row rows[] = {
        {0, 0, ' ', "0"},
        {42, 3, ' ', " 42"},
        {-5, 5, ' ', "   -5"},
        {-5, 5, '0', "-0005"},
        {-5, 5, '*', "***-5"},
        {12345, 2, '0', "12345"},
        {7, -3, ' ', "7"},
        {INT_MIN, 0, ' ', "-2147483648"},
        {INT_MIN, 12, '0', "-02147483648"},
        {INT_MAX, 11, ' ', " 2147483647"},
    };
    for (const Row& row : rows) {
        GuardBuffer<16> buffer;
        char* end = sys_format_int(buffer.data(), row.value, row.width, row.fill);
        int length = std::strlen(row.expected);
        EXPECT_EQ(end, buffer.data() + length) << row.expected;
        // The length is given explicitly because a string comparison would read on past the
        // unterminated digits.
        EXPECT_EQ(std::string(buffer.data(), length), row.expected);
        EXPECT_TRUE(buffer.untouchedFrom(length)) << "no terminator: " << row.expected;
    }
    // Values and texts are matched by position, and the loop below has their number, 5, written
    // out; a new entry needs all three changed.
    static const int values[] = {0, 9, -1, 2147483647, INT_MIN};
    static const char* const texts[] = {"0", "9", "-1", "2147483647", "-2147483648"};
    for (int i = 0; i < 5; ++i) {
        // Just enough for the longest result: the 11 characters of "-2147483648" and the
        // terminator.
        GuardBuffer<12> buffer;
        EXPECT_EQ(sys_itoa(values[i], buffer.data()), buffer.data());
        EXPECT_STREQ(buffer.data(), texts[i]);
    }
}
