/*
 * Pins the text the naming helpers give for floats, flag words, formats and results, along with
 * the numeric values of several Direct3D constants. The helpers are called directly, without a
 * device.
 */
#include "host/d3d8/d3d8_names.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(D3dNames, FloatsInTheirShortestExactForm) {
    static const struct {
        float value;
        const char* text;
    } rows[] = {
        {0.99999f, "0.99999"},     {1.0f, "1"},           {0.0f, "0"},        {-0.5f, "-0.5"},
        {0.7853982f, "0.7853982"}, {125000.0f, "125000"}, {1.0e-7f, "1e-07"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(d3d_float_text(row.value), row.text);
    }
    // The bit pattern shows which float the short text "0.99999" stands for.
    float depth = 0.99999f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &depth, sizeof(bits));
    EXPECT_EQ(bits, 0x3F7FFF58u);
}

TEST(D3dNames, FlagWordsJoinTheirNames) {
    EXPECT_EQ(d3d_clear_flags_text(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), "TARGET|ZBUFFER");
    EXPECT_EQ(d3d_clear_flags_text(0), "0");
    // Bits without a name are kept as one hexadecimal remainder after the named ones.
    EXPECT_EQ(d3d_clear_flags_text(D3DCLEAR_STENCIL | 0x30), "STENCIL|0x30");
    EXPECT_EQ(d3d_create_flags_text(D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING),
              "MULTITHREADED|MIXED_VERTEXPROCESSING");
    // The order of the names is the function's own: DYNAMIC is passed first here but printed last.
    EXPECT_EQ(d3d_usage_text(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY), "WRITEONLY|DYNAMIC");
    EXPECT_EQ(d3d_format_text(D3DFMT_DXT3), "DXT3");
    // An unknown format falls back to its decimal number.
    EXPECT_EQ(d3d_format_text(12345), "12345");
    EXPECT_EQ(d3d_hex_text(0xFF0000FF), "0xFF0000FF");
    EXPECT_EQ(d3d_rect_text(nullptr), "null");
}

// The enumerations carry the values the callers compare with.
TEST(D3dNames, ValuesAreTheOnesCallersExpect) {
    EXPECT_EQ(D3D_SDK_VERSION, 220u);
    EXPECT_EQ(static_cast<std::uint32_t>(D3DERR_NOTAVAILABLE), 0x8876086Au);
    EXPECT_EQ(static_cast<std::uint32_t>(D3DERR_DEVICELOST), 0x88760868u);
    EXPECT_EQ(static_cast<std::uint32_t>(D3DERR_INVALIDCALL), 0x8876086Cu);
    // DXT formats are four-character codes with the first letter in the lowest byte: 0x44 is 'D'.
    EXPECT_EQ(D3DFMT_DXT1, 0x31545844u);
    EXPECT_STREQ(d3d_format_name(D3DFMT_D24S8), "D24S8");
    EXPECT_STREQ(d3d_result_name(D3DERR_OUTOFVIDEOMEMORY), "D3DERR_OUTOFVIDEOMEMORY");
    // An unknown result gives a null pointer and not a text, so callers must check before printing
    // it.
    EXPECT_EQ(d3d_result_name(0x12345), nullptr);
}

} // namespace
