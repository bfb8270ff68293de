/*
 * Checks the decimal and hex text natives of the script class Texts against exact strings, at both
 * ends of the int range and around zero.
 */
#include "tests/bindings/BindingsTest.h"

namespace {

using IntegerNativesTest = BindingsTest;

TEST_F(IntegerNativesTest, DecimalAndHexTexts) {
    static const struct {
        int value;
        const char* decimal;
        // The 32-bit two's complement pattern, padded to eight digits: -5 is 2^32 - 5, hence
        // 0xfffffffb.
        const char* hex;
    } kRows[] = {
        {-5, "-5", "0xfffffffb"},
        {0, "0", "0x00000000"},
        {255, "255", "0x000000ff"},
        {-1, "-1", "0xffffffff"},
        {2147483647, "2147483647", "0x7fffffff"},
        {-2147483647 - 1, "-2147483648", "0x80000000"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.value);
        EXPECT_STREQ(callOn("Texts", "decimal", {intValue(row.value)}).text, row.decimal);
        EXPECT_STREQ(callOn("Texts", "hex", {intValue(row.value)}).text, row.hex);
    }
}

} // namespace
