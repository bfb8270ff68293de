#include "platform/sys_float_text.h"

#include <clocale>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace {

std::uint32_t bits_of(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

struct FloatTextRow {
    const char* text;
    std::uint32_t bits;
};

// Near a halfway point between two singles, a text read through a double
// first lands on the wrong side.
const FloatTextRow rows[] = {
    {"0.1", 0x3DCCCCCDu},
    {"  1.5xyz", 0x3FC00000u},
    {"1.00000017881393432617187499", 0x3F800001u},
    {"16777217", 0x4B800000u},
    {"abc", 0x00000000u},
    {"", 0x00000000u},
};

TEST(SysFloatText, RoundsTheDecimalOnceToSingle) {
    for (const FloatTextRow& row : rows) {
        EXPECT_EQ(bits_of(sys_text_to_float(row.text)), row.bits) << row.text;
    }
    EXPECT_EQ(bits_of(sys_text_to_float(nullptr)), 0u);
}

// A process locale whose decimal point is "," changes nothing.
TEST(SysFloatText, ReadsThePointWhateverTheLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "C.UTF-8"};
    for (const char* name : names) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            break;
        }
    }
    EXPECT_EQ(bits_of(sys_text_to_float("2.5")), 0x40200000u);
    std::setlocale(LC_ALL, "C");
}

} // namespace
