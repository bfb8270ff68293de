#pragma once

#include <cstdint>
#include <vector>

// Version 1.1 pixel shaders as the stand-in takes them: the token stream of
// CreatePixelShader read into instructions a backend translates. The stand-in
// runs the instructions of the paint programs and nothing else: tex, mov, add,
// mul, mad and lrp on v0-v1 (diffuse, specular), t0-t3 (the stages' texels),
// c0-c7 and r0-r1, sources plain, complemented (1 - x) or with their alpha
// replicated (x.a), destinations written whole and unsaturated. r0 is the
// result.
//
// Token stream: the version token, then instructions (an opcode token followed
// by the destination and source parameter tokens), comments (opcode
// D3DSIO_COMMENT with their length in bits 16-30) and the end token. Every tex
// comes before the arithmetic; at most 4 tex and 8 arithmetic instructions.

constexpr std::uint32_t D3DPS_END = 0x0000FFFFu;
constexpr std::uint32_t D3DSIO_MOV = 1;
constexpr std::uint32_t D3DSIO_ADD = 2;
constexpr std::uint32_t D3DSIO_MAD = 4;
constexpr std::uint32_t D3DSIO_MUL = 5;
constexpr std::uint32_t D3DSIO_LRP = 18;
constexpr std::uint32_t D3DSIO_TEX = 66;
constexpr std::uint32_t D3DSIO_COMMENT = 0xFFFE;
constexpr std::uint32_t D3DSI_COISSUE = 0x40000000u;

// Register kinds of a parameter token.
constexpr std::uint32_t D3DSPR_TEMP = 0;
constexpr std::uint32_t D3DSPR_INPUT = 1;
constexpr std::uint32_t D3DSPR_CONST = 2;
constexpr std::uint32_t D3DSPR_TEXTURE = 3;

// Source modifiers and swizzles.
constexpr std::uint32_t D3DSPSM_NONE = 0;
constexpr std::uint32_t D3DSPSM_COMP = 6;
constexpr std::uint32_t D3DSP_NOSWIZZLE = 0xE4;
constexpr std::uint32_t D3DSP_REPLICATEALPHA = 0xFF;

// The tokens of a program.
constexpr std::uint32_t d3d_ps_op(std::uint32_t opcode) {
    return opcode;
}
constexpr std::uint32_t d3d_ps_dest(std::uint32_t kind, std::uint32_t index) {
    return 0x80000000u | kind << 28 | 0xFu << 16 | index;
}
constexpr std::uint32_t d3d_ps_source(std::uint32_t kind, std::uint32_t index,
                                      std::uint32_t modifier = D3DSPSM_NONE,
                                      std::uint32_t swizzle = D3DSP_NOSWIZZLE) {
    return 0x80000000u | kind << 28 | modifier << 24 | swizzle << 16 | index;
}

struct D3dShaderRegister {
    std::uint32_t kind;  // D3DSPR_ value
    std::uint32_t index; // within the kind's range
    bool complement;
    bool alphaReplicate;
};

struct D3dShaderInstruction {
    std::uint32_t opcode; // D3DSIO_ value
    D3dShaderRegister dest;
    D3dShaderRegister sources[3];
    int sourceCount;
};

struct D3dPixelShader {
    std::vector<D3dShaderInstruction> instructions;
    // Bit n: texture stage n is sampled (tex tn).
    std::uint32_t sampled = 0;
};

// Reads a token stream; false for anything outside the set above, a stream
// without its end within 4096 tokens, or a null stream.
bool d3d_pixel_shader_parse(const std::uint32_t* tokens, D3dPixelShader* shader);

// The stage coordinates a program samples by stage.
inline bool d3d_pixel_shader_samples(const D3dPixelShader& shader, std::uint32_t stage) {
    return (shader.sampled >> stage & 1u) != 0;
}
