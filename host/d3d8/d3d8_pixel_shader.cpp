/*
 * Decodes version 1.1 pixel shader tokens into a list of instructions and refuses any program
 * outside a small subset. The parse walks the tokens once: an instruction token gives the opcode,
 * sources_of says how many operands follow, and read_dest and read_source check and unpack each
 * one against the limits in range_of. A program is accepted whole or not at all, and the caller's
 * shader is written only when the end token is reached.
 */
#include "host/d3d8/d3d8_pixel_shader.h"

#include "host/d3d8/d3d8_types.h"

namespace {

// Bounds the walk, since the token array comes without a length. A program that has not ended
// within this many tokens is refused.
constexpr std::uint32_t maxTokens = 4096;
constexpr int maxTextureInstructions = 4;
constexpr int maxArithmetic = 8;
// Set in register tokens and clear in instruction tokens, which lets the parse notice when the two
// are out of step.
constexpr std::uint32_t parameterBit = 0x80000000u;

// How many registers of a kind a version 1.1 program has, and whether they
// may be read and written there.
struct RegisterRange {
    std::uint32_t count;
    bool readable;
    bool writable;
};

// An unknown kind gets a count of 0, so no index can pass the check in read_register.
RegisterRange range_of(std::uint32_t kind) {
    switch (kind) {
    case D3DSPR_TEMP:
        return {2, true, true};
    case D3DSPR_INPUT:
        return {2, true, false};
    case D3DSPR_CONST:
        return {8, true, false};
    case D3DSPR_TEXTURE:
        return {4, true, false};
    default:
        return {0, false, false};
    }
}

// Splits a register token into kind (bits 28 to 30) and index (bits 0 to 10). In 0x800F0001 the
// kind is 0, a temporary, and the index is 1. The output is filled even when the index is then
// refused.
bool read_register(std::uint32_t token, D3dShaderRegister* out) {
    if ((token & parameterBit) == 0) {
        return false;
    }
    out->kind = token >> 28 & 7;
    out->index = token & 0x7FF;
    return out->index < range_of(out->kind).count;
}

// The 12 bits tested hold the write mask, the result modifier and the shift, so one comparison
// with 0xF demands a full mask and zero for the other two. A texture instruction must write a
// texture register, any other a writable one.
bool read_dest(std::uint32_t token, bool texture, D3dShaderRegister* out) {
    // The whole register, without saturation or shift.
    if (!read_register(token, out) || (token >> 16 & 0xFFF) != 0xF) {
        return false;
    }
    out->complement = false;
    out->alphaReplicate = false;
    return texture ? out->kind == D3DSPR_TEXTURE : range_of(out->kind).writable;
}

// Accepts a plain or complemented source, with its components in place or with alpha copied to all
// of them; any other modifier or swizzle fails.
bool read_source(std::uint32_t token, D3dShaderRegister* out) {
    if (!read_register(token, out) || !range_of(out->kind).readable) {
        return false;
    }
    std::uint32_t modifier = token >> 24 & 0xF;
    std::uint32_t swizzle = token >> 16 & 0xFF;
    if ((modifier != D3DSPSM_NONE && modifier != D3DSPSM_COMP) ||
        (swizzle != D3DSP_NOSWIZZLE && swizzle != D3DSP_REPLICATEALPHA)) {
        return false;
    }
    out->complement = modifier == D3DSPSM_COMP;
    out->alphaReplicate = swizzle == D3DSP_REPLICATEALPHA;
    return true;
}

// The number of source tokens after the destination, or -1 for an opcode the parser does not take.
// The texture opcode has a destination only.
int sources_of(std::uint32_t opcode) {
    switch (opcode) {
    case D3DSIO_TEX:
        return 0;
    case D3DSIO_MOV:
        return 1;
    case D3DSIO_ADD:
    case D3DSIO_MUL:
        return 2;
    case D3DSIO_MAD:
    case D3DSIO_LRP:
        return 3;
    default:
        return -1;
    }
}

} // namespace

bool d3d_pixel_shader_parse(const std::uint32_t* tokens, D3dPixelShader* shader) {
    if (tokens == nullptr || shader == nullptr || tokens[0] != d3d_ps_version(1, 1)) {
        return false;
    }
    // Collected in a local, so a program refused halfway leaves the caller's shader as it was.
    D3dPixelShader read;
    int textures = 0;
    int arithmetic = 0;
    std::uint32_t at = 1;
    while (at < maxTokens) {
        std::uint32_t token = tokens[at++];
        if (token == D3DPS_END) {
            *shader = read;
            return true;
        }
        std::uint32_t opcode = token & 0xFFFF;
        if (opcode == D3DSIO_COMMENT) {
            // The length of a comment is in its bits 16 to 30, in tokens. A length that leads past
            // the limit ends the loop, and the parse fails.
            at += token >> 16 & 0x7FFF;
            continue;
        }
        int count = sources_of(opcode);
        // Refuses any bit above the opcode. It also checks that the destination and all sources
        // lie within the limit, so the operand reads below need no check of their own.
        if ((token & parameterBit) != 0 || (token & 0xFFFF0000u) != 0 || count < 0 ||
            at + 1 + static_cast<std::uint32_t>(count) > maxTokens) {
            return false;
        }
        bool texture = opcode == D3DSIO_TEX;
        // Texture instructions must come before all arithmetic ones. Each branch raises only its
        // own counter, so the limits of 4 and 8 are counted apart.
        if (texture ? (arithmetic > 0 || ++textures > maxTextureInstructions)
                    : ++arithmetic > maxArithmetic) {
            return false;
        }
        D3dShaderInstruction instruction = {};
        instruction.opcode = opcode;
        instruction.sourceCount = count;
        if (!read_dest(tokens[at++], texture, &instruction.dest)) {
            return false;
        }
        for (int n = 0; n < count; ++n) {
            if (!read_source(tokens[at++], &instruction.sources[n])) {
                return false;
            }
        }
        if (texture) {
            // One bit per texture register: sampling into registers 0 and 2 gives 1 | 4 = 5.
            read.sampled |= 1u << instruction.dest.index;
        }
        read.instructions.push_back(instruction);
    }
    // Reached when the limit is passed without an end token.
    return false;
}
