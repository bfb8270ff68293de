/*
 * Feeds hand-assembled pixel shader token streams to the parser and checks what it accepts, what
 * it refuses and how it describes the instructions. The accepted program covers texture loads, a
 * comment and arithmetic with source modifiers. The refused ones mostly bend a tiny program in one
 * way, and the last test also probes the limits on instruction count and stream length. A stream
 * starts with its version token and normally ends with D3DPS_END, since the parser is given a bare
 * pointer and no length.
 */
#include "host/d3d8/d3d8_pixel_shader.h"

#include "host/d3d8/d3d8_types.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Tokens = std::vector<std::uint32_t>;

constexpr std::uint32_t VERSION = d3d_ps_version(1, 1);

TEST(PixelShaderParse, TheInstructionsOfThePaintPrograms) {
    Tokens tokens = {VERSION,
                     d3d_ps_op(D3DSIO_TEX),
                     d3d_ps_dest(D3DSPR_TEXTURE, 0),
                     d3d_ps_op(D3DSIO_TEX),
                     d3d_ps_dest(D3DSPR_TEXTURE, 2),
                     0xFFFE | 2u << 16, // a comment of two words
                     0x12345678u,
                     0x9ABCDEF0u,
                     d3d_ps_op(D3DSIO_LRP),
                     d3d_ps_dest(D3DSPR_TEMP, 0),
                     d3d_ps_source(D3DSPR_TEXTURE, 2, D3DSPSM_NONE, D3DSP_REPLICATEALPHA),
                     d3d_ps_source(D3DSPR_TEXTURE, 2),
                     d3d_ps_source(D3DSPR_CONST, 7),
                     d3d_ps_op(D3DSIO_MAD),
                     d3d_ps_dest(D3DSPR_TEMP, 1),
                     d3d_ps_source(D3DSPR_TEMP, 0, D3DSPSM_COMP),
                     d3d_ps_source(D3DSPR_INPUT, 1),
                     d3d_ps_source(D3DSPR_TEXTURE, 0),
                     d3d_ps_op(D3DSIO_MOV),
                     d3d_ps_dest(D3DSPR_TEMP, 0),
                     d3d_ps_source(D3DSPR_TEMP, 1),
                     D3DPS_END};
    D3dPixelShader shader;
    ASSERT_TRUE(d3d_pixel_shader_parse(tokens.data(), &shader));
    // Two tex, one lrp, one mad and one mov; the comment and its two words must be skipped without
    // becoming an instruction.
    ASSERT_EQ(shader.instructions.size(), 5u);
    // One bit per texture register loaded: t0 and t2 give 1 + 4 = 5.
    EXPECT_EQ(shader.sampled, 0x5u);
    // Index 2, because the two tex instructions come first.
    const D3dShaderInstruction& lrp = shader.instructions[2];
    EXPECT_EQ(lrp.opcode, D3DSIO_LRP);
    EXPECT_EQ(lrp.sourceCount, 3);
    // The first two sources name the same register, t2, and differ just in the alpha swizzle, so
    // the flag must be kept per source.
    EXPECT_TRUE(lrp.sources[0].alphaReplicate);
    EXPECT_FALSE(lrp.sources[1].alphaReplicate);
    EXPECT_EQ(lrp.sources[2].kind, D3DSPR_CONST);
    EXPECT_EQ(lrp.sources[2].index, 7u);
    const D3dShaderInstruction& mad = shader.instructions[3];
    // The complement modifier reads the source as 1 - r0.
    EXPECT_TRUE(mad.sources[0].complement);
    EXPECT_EQ(mad.dest.kind, D3DSPR_TEMP);
    EXPECT_EQ(mad.dest.index, 1u);
}

TEST(PixelShaderParse, RefusesWhatTheStandInDoesNotRun) {
    // Building blocks for the rows below. A plain mov r0, v0 is valid, as the eight-instruction
    // case further down shows, so a refused variant of it is refused for its change.
    const std::uint32_t mov = d3d_ps_op(D3DSIO_MOV);
    const std::uint32_t r0 = d3d_ps_dest(D3DSPR_TEMP, 0);
    const std::uint32_t v0 = d3d_ps_source(D3DSPR_INPUT, 0);
    const std::uint32_t tex = d3d_ps_op(D3DSIO_TEX);
    // Some rows edit tokens by hand. The write mask row clears the alpha bit of the four mask bits
    // starting at bit 16, and the saturation row sets bit 20 of the destination. The swizzle 0x1B
    // holds two bits per channel and reads them in reverse order. Register rows use the first
    // index past the end, such as c8 after c0 to c7.
    const struct {
        const char* what;
        Tokens tokens;
    } rows[] = {
        {"version 1.4", {d3d_ps_version(1, 4), mov, r0, v0, D3DPS_END}},
        {"a vertex shader", {d3d_vs_version(1, 1), mov, r0, v0, D3DPS_END}},
        {"dp3", {VERSION, 8, r0, v0, v0, D3DPS_END}},
        {"co-issued", {VERSION, mov | D3DSI_COISSUE, r0, v0, D3DPS_END}},
        {"r2", {VERSION, mov, d3d_ps_dest(D3DSPR_TEMP, 2), v0, D3DPS_END}},
        {"c8", {VERSION, mov, r0, d3d_ps_source(D3DSPR_CONST, 8), D3DPS_END}},
        {"v2", {VERSION, mov, r0, d3d_ps_source(D3DSPR_INPUT, 2), D3DPS_END}},
        {"t4", {VERSION, tex, d3d_ps_dest(D3DSPR_TEXTURE, 4), D3DPS_END}},
        {"writing v0", {VERSION, mov, d3d_ps_dest(D3DSPR_INPUT, 0), v0, D3DPS_END}},
        {"writing c0", {VERSION, mov, d3d_ps_dest(D3DSPR_CONST, 0), v0, D3DPS_END}},
        {"tex into r0", {VERSION, tex, r0, D3DPS_END}},
        {"a write mask", {VERSION, mov, r0 & ~(0x8u << 16), v0, D3DPS_END}},
        {"saturation", {VERSION, mov, r0 | 1u << 20, v0, D3DPS_END}},
        {"negation", {VERSION, mov, r0, d3d_ps_source(D3DSPR_INPUT, 0, 1), D3DPS_END}},
        {"a swizzle", {VERSION, mov, r0, d3d_ps_source(D3DSPR_INPUT, 0, 0, 0x1B), D3DPS_END}},
        {"tex after arithmetic",
         {VERSION, mov, r0, v0, tex, d3d_ps_dest(D3DSPR_TEXTURE, 0), D3DPS_END}},
        {"five tex",
         {VERSION, tex, d3d_ps_dest(D3DSPR_TEXTURE, 0), tex, d3d_ps_dest(D3DSPR_TEXTURE, 1), tex,
          d3d_ps_dest(D3DSPR_TEXTURE, 2), tex, d3d_ps_dest(D3DSPR_TEXTURE, 3), tex,
          d3d_ps_dest(D3DSPR_TEXTURE, 0), D3DPS_END}},
        {"a source where an instruction belongs", {VERSION, v0, D3DPS_END}},
        {"an instruction where a parameter belongs", {VERSION, mov, mov, v0, D3DPS_END}},
    };
    for (const auto& row : rows) {
        D3dPixelShader shader;
        EXPECT_FALSE(d3d_pixel_shader_parse(row.tokens.data(), &shader)) << row.what;
    }
    // Version 1.1 allows eight arithmetic instructions, so nine is the smallest count that must
    // fail.
    Tokens nine = {VERSION};
    for (int n = 0; n < 9; ++n) {
        nine.insert(nine.end(), {mov, r0, v0});
    }
    nine.push_back(D3DPS_END);
    D3dPixelShader shader;
    EXPECT_FALSE(d3d_pixel_shader_parse(nine.data(), &shader)) << "nine arithmetic instructions";
    // Removes the three tokens of the first mov and leaves the version at index 0, which brings
    // the program down to eight.
    nine.erase(nine.begin() + 1, nine.begin() + 4);
    EXPECT_TRUE(d3d_pixel_shader_parse(nine.data(), &shader)) << "eight";
    // A null stream is refused and not read.
    EXPECT_FALSE(d3d_pixel_shader_parse(nullptr, &shader));
    // No end within 4096 tokens.
    Tokens endless(5000, D3DSIO_COMMENT);
    // The rest are comment tokens of length zero, so the parser moves on one token at a time. The
    // 5000 tokens outlast its limit of 4096, so it must give up before the end of the buffer.
    endless[0] = VERSION;
    EXPECT_FALSE(d3d_pixel_shader_parse(endless.data(), &shader));
}

} // namespace
