/*
 * Turns the numbers and records of drawing calls into log text, and fills arrays with default
 * state values. Names come from constant tables and switches; a number without a name is written
 * in decimal, or in hexadecimal for leftover vertex format bits, so its value still reaches the
 * log. Matrices, lights and materials are written field by field, with "null" for a null pointer.
 * The default arrays are indexed by state number and hold floats as their raw bits.
 */
#include "host/d3d8/d3d8_draw_names.h"

#include "host/d3d8/d3d8_names.h"

#include <cstring>

namespace {

// Pairs a value with its log name. The state tables match the whole number, while d3d_fvf_text
// tests the value as a flag bit.
struct StateName {
    std::uint32_t value;
    const char* name;
};

// Searched by value, so the order of rows does not matter to the result. A new render state needs
// a row here, or the log shows its bare number. WRAP1 to WRAP7 have no rows because
// d3d_render_state_text builds their names.
const StateName renderStates[] = {
    {D3DRS_ZENABLE, "ZENABLE"},
    {D3DRS_FILLMODE, "FILLMODE"},
    {D3DRS_SHADEMODE, "SHADEMODE"},
    {D3DRS_ZWRITEENABLE, "ZWRITEENABLE"},
    {D3DRS_ALPHATESTENABLE, "ALPHATESTENABLE"},
    {D3DRS_LASTPIXEL, "LASTPIXEL"},
    {D3DRS_SRCBLEND, "SRCBLEND"},
    {D3DRS_DESTBLEND, "DESTBLEND"},
    {D3DRS_CULLMODE, "CULLMODE"},
    {D3DRS_ZFUNC, "ZFUNC"},
    {D3DRS_ALPHAREF, "ALPHAREF"},
    {D3DRS_ALPHAFUNC, "ALPHAFUNC"},
    {D3DRS_DITHERENABLE, "DITHERENABLE"},
    {D3DRS_ALPHABLENDENABLE, "ALPHABLENDENABLE"},
    {D3DRS_FOGENABLE, "FOGENABLE"},
    {D3DRS_SPECULARENABLE, "SPECULARENABLE"},
    {D3DRS_FOGCOLOR, "FOGCOLOR"},
    {D3DRS_FOGTABLEMODE, "FOGTABLEMODE"},
    {D3DRS_FOGSTART, "FOGSTART"},
    {D3DRS_FOGEND, "FOGEND"},
    {D3DRS_FOGDENSITY, "FOGDENSITY"},
    {D3DRS_ZBIAS, "ZBIAS"},
    {D3DRS_RANGEFOGENABLE, "RANGEFOGENABLE"},
    {D3DRS_STENCILENABLE, "STENCILENABLE"},
    {D3DRS_STENCILFAIL, "STENCILFAIL"},
    {D3DRS_STENCILZFAIL, "STENCILZFAIL"},
    {D3DRS_STENCILPASS, "STENCILPASS"},
    {D3DRS_STENCILFUNC, "STENCILFUNC"},
    {D3DRS_STENCILREF, "STENCILREF"},
    {D3DRS_STENCILMASK, "STENCILMASK"},
    {D3DRS_STENCILWRITEMASK, "STENCILWRITEMASK"},
    {D3DRS_TEXTUREFACTOR, "TEXTUREFACTOR"},
    {D3DRS_WRAP0, "WRAP0"},
    {D3DRS_CLIPPING, "CLIPPING"},
    {D3DRS_LIGHTING, "LIGHTING"},
    {D3DRS_AMBIENT, "AMBIENT"},
    {D3DRS_FOGVERTEXMODE, "FOGVERTEXMODE"},
    {D3DRS_COLORVERTEX, "COLORVERTEX"},
    {D3DRS_LOCALVIEWER, "LOCALVIEWER"},
    {D3DRS_NORMALIZENORMALS, "NORMALIZENORMALS"},
    {D3DRS_DIFFUSEMATERIALSOURCE, "DIFFUSEMATERIALSOURCE"},
    {D3DRS_SPECULARMATERIALSOURCE, "SPECULARMATERIALSOURCE"},
    {D3DRS_AMBIENTMATERIALSOURCE, "AMBIENTMATERIALSOURCE"},
    {D3DRS_EMISSIVEMATERIALSOURCE, "EMISSIVEMATERIALSOURCE"},
    {D3DRS_VERTEXBLEND, "VERTEXBLEND"},
    {D3DRS_CLIPPLANEENABLE, "CLIPPLANEENABLE"},
    {D3DRS_SOFTWAREVERTEXPROCESSING, "SOFTWAREVERTEXPROCESSING"},
    {D3DRS_POINTSIZE, "POINTSIZE"},
    {D3DRS_POINTSIZE_MIN, "POINTSIZE_MIN"},
    {D3DRS_POINTSPRITEENABLE, "POINTSPRITEENABLE"},
    {D3DRS_POINTSCALEENABLE, "POINTSCALEENABLE"},
    {D3DRS_POINTSCALE_A, "POINTSCALE_A"},
    {D3DRS_POINTSCALE_B, "POINTSCALE_B"},
    {D3DRS_POINTSCALE_C, "POINTSCALE_C"},
    {D3DRS_MULTISAMPLEANTIALIAS, "MULTISAMPLEANTIALIAS"},
    {D3DRS_MULTISAMPLEMASK, "MULTISAMPLEMASK"},
    {D3DRS_PATCHEDGESTYLE, "PATCHEDGESTYLE"},
    {D3DRS_PATCHSEGMENTS, "PATCHSEGMENTS"},
    {D3DRS_POINTSIZE_MAX, "POINTSIZE_MAX"},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, "INDEXEDVERTEXBLENDENABLE"},
    {D3DRS_COLORWRITEENABLE, "COLORWRITEENABLE"},
    {D3DRS_TWEENFACTOR, "TWEENFACTOR"},
    {D3DRS_BLENDOP, "BLENDOP"},
};

// The numbers have gaps, so a stage state such as 7 finds no row and is logged as "7".
const StateName stageStates[] = {
    {D3DTSS_COLOROP, "COLOROP"},
    {D3DTSS_COLORARG1, "COLORARG1"},
    {D3DTSS_COLORARG2, "COLORARG2"},
    {D3DTSS_ALPHAOP, "ALPHAOP"},
    {D3DTSS_ALPHAARG1, "ALPHAARG1"},
    {D3DTSS_ALPHAARG2, "ALPHAARG2"},
    {D3DTSS_TEXCOORDINDEX, "TEXCOORDINDEX"},
    {D3DTSS_ADDRESSU, "ADDRESSU"},
    {D3DTSS_ADDRESSV, "ADDRESSV"},
    {D3DTSS_BORDERCOLOR, "BORDERCOLOR"},
    {D3DTSS_MAGFILTER, "MAGFILTER"},
    {D3DTSS_MINFILTER, "MINFILTER"},
    {D3DTSS_MIPFILTER, "MIPFILTER"},
    {D3DTSS_MIPMAPLODBIAS, "MIPMAPLODBIAS"},
    {D3DTSS_MAXMIPLEVEL, "MAXMIPLEVEL"},
    {D3DTSS_MAXANISOTROPY, "MAXANISOTROPY"},
    {D3DTSS_TEXTURETRANSFORMFLAGS, "TEXTURETRANSFORMFLAGS"},
    {D3DTSS_ADDRESSW, "ADDRESSW"},
    {D3DTSS_COLORARG0, "COLORARG0"},
    {D3DTSS_ALPHAARG0, "ALPHAARG0"},
    {D3DTSS_RESULTARG, "RESULTARG"},
};

// The table's length is deduced from the array, so rows can be added without changing a count. The
// first matching row wins.
template <std::size_t N>
std::string state_text(const StateName (&table)[N], std::uint32_t value) {
    for (const StateName& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return std::to_string(value);
}

std::uint32_t float_bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Alpha comes last, in the order r, g, b, a.
std::string colour_text(const D3dColorValue& c) {
    return "(" + d3d_float_text(c.r) + " " + d3d_float_text(c.g) + " " + d3d_float_text(c.b) + " " +
           d3d_float_text(c.a) + ")";
}

std::string vector_text(const D3dVector& v) {
    return "(" + d3d_float_text(v.x) + " " + d3d_float_text(v.y) + " " + d3d_float_text(v.z) + ")";
}

} // namespace

std::string d3d_pool_text(D3dPool pool) {
    static const char* const names[] = {"DEFAULT", "MANAGED", "SYSTEMMEM", "SCRATCH"};
    // The pool number is the index into the names, so their order must follow the D3DPOOL
    // constants. The type is unsigned, so one upper bound is enough.
    return pool < 4 ? std::string(names[pool]) : std::to_string(pool);
}

// Splits the format into position, flag bits, texture count and remainder, and joins the parts
// present with "|". For example, 0x1C4 holds position 0x004, diffuse 0x040, specular 0x080 and one
// texture set, which gives "XYZRHW|DIFFUSE|SPECULAR|TEX1".
std::string d3d_fvf_text(std::uint32_t fvf) {
    static const char* const positions[] = {"0",     "XYZ",   "XYZRHW", "XYZB1",
                                            "XYZB2", "XYZB3", "XYZB4",  "XYZB5"};
    // The position is a three-bit field above bit 0, so the shift gives 0 to 7, one index for each
    // of the eight names.
    std::string text = positions[(fvf & D3DFVF_POSITION_MASK) >> 1];
    // Without a position the text must be empty, or the next part would be joined to it as
    // "0|NORMAL".
    if ((fvf & D3DFVF_POSITION_MASK) == 0) {
        text.clear();
    }
    static const StateName parts[] = {{D3DFVF_NORMAL, "NORMAL"},
                                      {D3DFVF_PSIZE, "PSIZE"},
                                      {D3DFVF_DIFFUSE, "DIFFUSE"},
                                      {D3DFVF_SPECULAR, "SPECULAR"}};
    for (const StateName& part : parts) {
        if ((fvf & part.value) != 0) {
            text += (text.empty() ? "" : "|") + std::string(part.name);
        }
    }
    std::uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets != 0) {
        text += (text.empty() ? "TEX" : "|TEX") + std::to_string(sets);
    }
    // Bits that no part above has named, such as bit 0 or those from bit 12 up, are shown in
    // hexadecimal so that two different formats do not log alike.
    std::uint32_t rest = fvf & ~(D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE |
                                 D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK);
    if (rest != 0) {
        text += (text.empty() ? "" : "|") + d3d_hex_text(rest);
    }
    // Reached with empty text only when the whole format is 0.
    return text.empty() ? std::string("0") : text;
}

std::string d3d_primitive_text(D3dPrimitiveType type) {
    // Primitive numbers start at 1, so the empty first entry only keeps the indices aligned; type
    // 0 is logged as "0".
    static const char* const names[] = {
        "", "POINTLIST", "LINELIST", "LINESTRIP", "TRIANGLELIST", "TRIANGLESTRIP", "TRIANGLEFAN"};
    return type >= 1 && type <= 6 ? std::string(names[type]) : std::to_string(type);
}

std::string d3d_transform_text(D3dTransformState state) {
    switch (state) {
    case D3DTS_VIEW:
        return "VIEW";
    case D3DTS_PROJECTION:
        return "PROJECTION";
    case D3DTS_WORLD:
        return "WORLD";
    default:
        break;
    }
    // Only the three further world matrices with constants of their own are named: 257 gives
    // "WORLD1", while 260 stays "260".
    if (state > D3DTS_WORLD && state <= D3DTS_WORLD3) {
        return "WORLD" + std::to_string(state - D3DTS_WORLD);
    }
    // Eight texture matrices, one per stage: 16 to 23 give "TEXTURE0" to "TEXTURE7".
    if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8) {
        return "TEXTURE" + std::to_string(state - D3DTS_TEXTURE0);
    }
    return std::to_string(state);
}

std::string d3d_render_state_text(D3dRenderState state) {
    // Covers 129 to 135, so 130 gives "WRAP2". State 128 is left to the table, and 136 is already
    // CLIPPING.
    if (state > D3DRS_WRAP0 && state < D3DRS_WRAP0 + 8) {
        return "WRAP" + std::to_string(state - D3DRS_WRAP0);
    }
    return state_text(renderStates, state);
}

std::string d3d_stage_state_text(D3dTextureStageState state) {
    return state_text(stageStates, state);
}

std::string d3d_matrix_text(const D3dMatrix* matrix) {
    if (matrix == nullptr) {
        return "null";
    }
    std::string text = "[";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The separator goes before each number except the first, so there is no space after
            // the opening bracket.
            text += (r == 0 && c == 0 ? "" : " ") + d3d_float_text(matrix->m[r][c]);
        }
    }
    return text + "]";
}

std::string d3d_light_text(const D3dLight8* light) {
    if (light == nullptr) {
        return "null";
    }
    // The light type is the index; type 0 is no valid kind and shows as its number, as do types
    // above 3.
    static const char* const kinds[] = {"0", "POINT", "SPOT", "DIRECTIONAL"};
    std::string kind = light->type <= 3 ? kinds[light->type] : std::to_string(light->type);
    // The fields have no labels, so a reader of the log depends on this order. Specular comes
    // before ambient here, the reverse of d3d_material_text.
    return "{" + kind + ", " + colour_text(light->diffuse) + ", " + colour_text(light->specular) +
           ", " + colour_text(light->ambient) + ", " + vector_text(light->position) + ", " +
           vector_text(light->direction) + ", " + d3d_float_text(light->range) + ", " +
           d3d_float_text(light->falloff) + ", " + d3d_float_text(light->attenuation0) + ", " +
           d3d_float_text(light->attenuation1) + ", " + d3d_float_text(light->attenuation2) + ", " +
           d3d_float_text(light->theta) + ", " + d3d_float_text(light->phi) + "}";
}

// Writes the four colours and the power in the order in which D3dMaterial8 declares them.
std::string d3d_material_text(const D3dMaterial8* material) {
    if (material == nullptr) {
        return "null";
    }
    return "{" + colour_text(material->diffuse) + ", " + colour_text(material->ambient) + ", " +
           colour_text(material->specular) + ", " + colour_text(material->emissive) + ", " +
           d3d_float_text(material->power) + "}";
}

// The array parameter is really a pointer, so the caller must supply room for
// D3D_RENDER_STATE_COUNT values. Earlier contents are overwritten.
void d3d_default_render_states(std::uint32_t states[D3D_RENDER_STATE_COUNT], bool depthBuffer) {
    // Clearing comes first because the table below lists only the non-zero defaults. Zero also
    // serves the float states left out, such as FOGSTART, since the bits of 0.0f are all zero.
    for (std::uint32_t n = 0; n < D3D_RENDER_STATE_COUNT; ++n) {
        states[n] = 0;
    }
    // Many of these states have no valid value 0, so clearing alone would not do. Source blend 2
    // and destination blend 1 are D3DBLEND_ONE and D3DBLEND_ZERO, which replace the target's pixel
    // with the new one.
    static const struct {
        D3dRenderState state;
        std::uint32_t value;
    } defaults[] = {
        {D3DRS_FILLMODE, 3},
        {D3DRS_SHADEMODE, 2},
        {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_LASTPIXEL, 1},
        {D3DRS_SRCBLEND, 2},
        {D3DRS_DESTBLEND, 1},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILFAIL, 1},
        {D3DRS_STENCILZFAIL, 1},
        {D3DRS_STENCILPASS, 1},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILMASK, 0xFFFFFFFFu},
        {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
        {D3DRS_CLIPPING, 1},
        {D3DRS_LIGHTING, 1},
        {D3DRS_COLORVERTEX, 1},
        {D3DRS_LOCALVIEWER, 1},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
        {D3DRS_MULTISAMPLEANTIALIAS, 1},
        {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_BLENDOP, 1},
    };
    for (const auto& entry : defaults) {
        states[entry.state] = entry.value;
    }
    // The one default that depends on the device: depth testing starts on only if there is an
    // automatic depth buffer.
    states[D3DRS_ZENABLE] = depthBuffer ? 1 : 0;
    // These states are read as floats, so their bits are stored; the integer 1 would be read as a
    // tiny fraction near zero.
    states[D3DRS_FOGEND] = float_bits(1.0f);
    states[D3DRS_FOGDENSITY] = float_bits(1.0f);
    states[D3DRS_POINTSIZE] = float_bits(1.0f);
    states[D3DRS_POINTSCALE_A] = float_bits(1.0f);
    states[D3DRS_PATCHSEGMENTS] = float_bits(1.0f);
    states[D3DRS_POINTSIZE_MAX] = float_bits(64.0f);
}

// Sets up all eight stages alike except for the two operations and the coordinate index. The
// caller must supply the full two-dimensional array.
void d3d_default_stage_states(std::uint32_t states[D3D_STAGE_COUNT][D3D_STAGE_STATE_COUNT]) {
    for (std::uint32_t stage = 0; stage < D3D_STAGE_COUNT; ++stage) {
        std::uint32_t* s = states[stage];
        for (std::uint32_t n = 0; n < D3D_STAGE_STATE_COUNT; ++n) {
            s[n] = 0;
        }
        // Only stage 0 starts active, multiplying the texture by the current colour, which at the
        // first stage is the diffuse colour. Stage 1 is disabled, and that ends the chain.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        // Alpha is taken from the texture alone at first; the second argument is set but has no
        // effect until the operation changes.
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number, so stage 2 uses set 2.
        s[D3DTSS_TEXCOORDINDEX] = stage;
        s[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        s[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        s[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        s[D3DTSS_MAXANISOTROPY] = 1;
        s[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
}
