/*
 * Tests the conversion between A8R8G8B8 words and stored surface formats, including DXT blocks,
 * pitches and surface sizes. One test writes and reads back sixteen texels per format and bounds
 * the error by the format's precision. Another decodes blocks written out by hand, so that a
 * mistake shared by encoder and decoder cannot hide. The last pins the size arithmetic and the
 * refusal of formats without a pixel conversion.
 */
#include "host/d3d8/d3d8_pixels.h"

#include "host/d3d8/d3d8_names.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The largest channel difference of two colours.
int worst_channel(std::uint32_t a, std::uint32_t b) {
    // Compares four bytes, alpha included, so callers that care about colour alone mask alpha off
    // first.
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The bytes become signed before the subtraction; unsigned values would wrap when b is
        // larger.
        int d =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

TEST(D3dPixels, RoundTripsThroughA8R8G8B8KeepColoursWithinOneStep) {
    const std::uint32_t gradient[16] = {
        0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0x40D0E0F0, 0xC0123456,
        0xFF654321, 0x20ABCDEF, 0xFFFEDCBA, 0x90000000, 0x10FFFFFF, 0xFF7F7F7F,
        0xFF808080, 0x7F010203, 0xFFFCFDFE, 0x00000000,
    };
    // For DXT one block whose colours lie on the line between two 5-6-5
    // endpoints (red and blue and the thirds between them), with the
    // gradient's alphas.
    std::uint32_t line[16];
    // DXT1 gets an opaque copy because its transparent texel decodes to 0 and would lose the
    // colour being compared.
    std::uint32_t opaqueLine[16];
    const std::uint32_t thirds[4] = {0xFF0000, 0x0000FF, 0xAA0055, 0x5500AA};
    for (int n = 0; n < 16; ++n) {
        // Adding n / 4 shifts the pattern by one per row: row 0 takes entries 0, 1, 2, 3 and row 1
        // takes 1, 2, 3, 0.
        line[n] = thirds[(n + n / 4) % 4] | (gradient[n] & 0xFF000000u);
        opaqueLine[n] = thirds[(n + n / 4) % 4] | 0xFF000000u;
    }
    static const struct {
        D3dFormat format;
        int step;   // the quantisation step of the colour channels
        bool alpha; // alpha kept (else read as 0xFF)
        int alphaStep;
        bool blocks; // DXT: the line of colours
    } rows[] = {
        {D3DFMT_R8G8B8, 0, false, 0, false},    {D3DFMT_X8R8G8B8, 0, false, 0, false},
        {D3DFMT_A8R8G8B8, 0, true, 0, false},   {D3DFMT_R5G6B5, 8, false, 0, false},
        {D3DFMT_X1R5G5B5, 8, false, 0, false},  {D3DFMT_A1R5G5B5, 8, true, 255, false},
        {D3DFMT_A4R4G4B4, 17, true, 17, false}, {D3DFMT_X4R4G4B4, 17, false, 0, false},
        {D3DFMT_DXT1, 8, false, 0, true},       {D3DFMT_DXT3, 8, true, 17, true},
    };
    for (const auto& row : rows) {
        const std::uint32_t* words = !row.blocks                 ? gradient
                                     : row.format == D3DFMT_DXT1 ? opaqueLine
                                                                 : line;
        // For 4 x 4 texels this is one block in the DXT formats, 8 bytes for DXT1 and 16 for DXT3.
        std::vector<std::uint8_t> bits(d3d_surface_size(row.format, 4, 4));
        ASSERT_TRUE(
            d3d_surface_write(row.format, bits.data(), d3d_pitch(row.format, 4), 4, 4, words));
        std::uint32_t back[16];
        ASSERT_TRUE(
            d3d_surface_read(row.format, bits.data(), d3d_pitch(row.format, 4), 4, 4, back));
        for (int n = 0; n < 16; ++n) {
            std::uint32_t colour = words[n] & 0x00FFFFFFu;
            // Half a step for rounding and one more for expansion to 8 bits: a step of 8 allows 5,
            // a step of 17 allows 9, and the 8-bit formats allow 1.
            EXPECT_LE(worst_channel(back[n] & 0x00FFFFFFu, colour), row.step / 2 + 1)
                << d3d_format_text(row.format) << " texel " << n;
            std::uint32_t alpha = back[n] >> 24;
            if (!row.alpha) {
                // Formats without alpha must read as opaque, whatever alpha was written.
                EXPECT_EQ(alpha, 0xFFu) << d3d_format_text(row.format) << " texel " << n;
            } else {
                // One-bit alpha has a step of 255 and so a tolerance of 128. This lets 0x7F become
                // 0 and 0x80 become 0xFF.
                EXPECT_LE(std::abs(static_cast<int>(alpha) - static_cast<int>(words[n] >> 24)),
                          row.alphaStep / 2 + 1)
                    << d3d_format_text(row.format) << " texel " << n;
            }
        }
    }
}

TEST(D3dPixels, DxtBlocksDecodeByTheBlockRules) {
    // c0 = pure red 0xF800, c1 = pure blue 0x001F; indices 0, 1, 2, 3 in the
    // first row, then all 0.
    const std::uint8_t fourColours[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
    std::uint32_t texels[16];
    // Index byte 0xE4 is 11 10 01 00 in binary. The lowest two bits belong to the first texel, so
    // the row reads 0, 1, 2, 3.
    d3d_dxt_decode(D3DFMT_DXT1, fourColours, texels);
    EXPECT_EQ(texels[0], 0xFFFF0000u);
    EXPECT_EQ(texels[1], 0xFF0000FFu);
    EXPECT_EQ(texels[2], 0xFFAA0055u); // 2/3 c0 + 1/3 c1
    EXPECT_EQ(texels[3], 0xFF5500AAu);
    EXPECT_EQ(texels[15], 0xFFFF0000u);
    // c0 <= c1: three colours and transparent black.
    const std::uint8_t threeColours[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
    // The same two endpoints swapped: c0 is now 0x001F, below c1 at 0xF800, and that order alone
    // selects the other mode.
    d3d_dxt_decode(D3DFMT_DXT1, threeColours, texels);
    EXPECT_EQ(texels[0], 0xFF0000FFu);
    EXPECT_EQ(texels[1], 0xFFFF0000u);
    EXPECT_EQ(texels[2], 0xFF800080u); // the mean
    EXPECT_EQ(texels[3], 0x00000000u);
    // DXT3: 4-bit alpha per texel, low nibble first; its colours always four.
    const std::uint8_t explicitAlpha[16] = {0x10, 0xF8, 0,    0,    0,    0, 0, 0xA0,
                                            0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    // Alpha bytes 0x10 and 0xF8 give the nibbles 0, 1, 8, F. Multiplied by 17 they become 0x00,
    // 0x11, 0x88 and 0xFF. The high nibble of the eighth byte, A, belongs to texel 15.
    d3d_dxt_decode(D3DFMT_DXT3, explicitAlpha, texels);
    EXPECT_EQ(texels[0], 0x000000FFu);
    EXPECT_EQ(texels[1], 0x11FF0000u);
    // Here c0 is below c1, yet index 2 is two thirds blue and one third red and not the mean, as
    // DXT3 ignores the endpoint order.
    EXPECT_EQ(texels[2] & 0x00FFFFFFu, 0x005500AAu);
    EXPECT_EQ(texels[2] >> 24, 0x88u);
    EXPECT_EQ(texels[3] >> 24, 0xFFu);
    EXPECT_EQ(texels[3] & 0x00FFFFFFu, 0x00AA0055u);
    EXPECT_EQ(texels[15] >> 24, 0xAAu);

    // Encoding keeps transparency in DXT1 through the three-colour mode.
    const std::uint32_t holes[16] = {0x00000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                     0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                     0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                     0xFF000000, 0xFF000000, 0xFF000000, 0x00000000};
    std::uint8_t block[8];
    d3d_dxt_encode(D3DFMT_DXT1, holes, block);
    d3d_dxt_decode(D3DFMT_DXT1, block, texels);
    for (int n = 0; n < 16; ++n) {
        // An exact match is possible because black and white survive 5-6-5 storage unchanged and
        // the transparent texels are already zero in colour.
        EXPECT_EQ(texels[n], holes[n]) << n;
    }
}

TEST(D3dPixels, PitchesAndSizes) {
    EXPECT_EQ(d3d_pitch(D3DFMT_A8R8G8B8, 5), 20u);
    EXPECT_EQ(d3d_pitch(D3DFMT_R8G8B8, 5), 15u);
    EXPECT_EQ(d3d_pitch(D3DFMT_R5G6B5, 5), 10u);
    // DXT pitch counts rows of blocks: 5 texels round up to two blocks of 8 bytes.
    EXPECT_EQ(d3d_pitch(D3DFMT_DXT1, 5), 16u);
    EXPECT_EQ(d3d_pitch(D3DFMT_DXT3, 2), 16u);
    // Even a single texel takes a whole block.
    EXPECT_EQ(d3d_surface_size(D3DFMT_DXT1, 1, 1), 8u);
    // 8 x 6 texels round up to 2 x 2 blocks of 16 bytes.
    EXPECT_EQ(d3d_surface_size(D3DFMT_DXT3, 8, 6), 64u);
    EXPECT_FALSE(d3d_pixel_format_known(D3DFMT_D24X8));
    // The format is refused before the null pointers are used.
    EXPECT_FALSE(d3d_surface_read(D3DFMT_P8, nullptr, 0, 1, 1, nullptr));
}

} // namespace
