/*
 * Holds three pixel shaders as constant token arrays, assembled from named tokens. Each program
 * samples its textures, works out a lit base colour in r0 and a tinted reflection in r1, blends
 * the two and adds the specular vertex colour. The programs differ in how the base colour is made
 * and in which texture stage carries the reflection.
 */
#include "render/d3d8/rnd_paint_programs.h"

#include "host/d3d8/d3d8_pixel_shader.h"
#include "host/d3d8/d3d8_types.h"

namespace {

// Has to be the first token of each program, just as D3DPS_END has to be the last.
constexpr std::uint32_t VERSION = d3d_ps_version(1, 1);
constexpr std::uint32_t TEX = d3d_ps_op(D3DSIO_TEX);
constexpr std::uint32_t MUL = d3d_ps_op(D3DSIO_MUL);
constexpr std::uint32_t MAD = d3d_ps_op(D3DSIO_MAD);
constexpr std::uint32_t ADD = d3d_ps_op(D3DSIO_ADD);
constexpr std::uint32_t LRP = d3d_ps_op(D3DSIO_LRP);

// Upper-case names are destination tokens and lower-case ones are source tokens. The same register
// is encoded differently in the two roles, so they cannot be swapped.
constexpr std::uint32_t R0 = d3d_ps_dest(D3DSPR_TEMP, 0);
constexpr std::uint32_t R1 = d3d_ps_dest(D3DSPR_TEMP, 1);
constexpr std::uint32_t T0_OUT = d3d_ps_dest(D3DSPR_TEXTURE, 0);
constexpr std::uint32_t T1_OUT = d3d_ps_dest(D3DSPR_TEXTURE, 1);
constexpr std::uint32_t T2_OUT = d3d_ps_dest(D3DSPR_TEXTURE, 2);

constexpr std::uint32_t r0 = d3d_ps_source(D3DSPR_TEMP, 0);
constexpr std::uint32_t r1 = d3d_ps_source(D3DSPR_TEMP, 1);
// The complement modifier reads 1 - r1 without an extra instruction.
constexpr std::uint32_t oneMinusR1 = d3d_ps_source(D3DSPR_TEMP, 1, D3DSPSM_COMP);
constexpr std::uint32_t v0 = d3d_ps_source(D3DSPR_INPUT, 0);
constexpr std::uint32_t v1 = d3d_ps_source(D3DSPR_INPUT, 1);
constexpr std::uint32_t c0 = d3d_ps_source(D3DSPR_CONST, 0);
constexpr std::uint32_t c1 = d3d_ps_source(D3DSPR_CONST, 1);
constexpr std::uint32_t t0 = d3d_ps_source(D3DSPR_TEXTURE, 0);
constexpr std::uint32_t t1 = d3d_ps_source(D3DSPR_TEXTURE, 1);
constexpr std::uint32_t t2 = d3d_ps_source(D3DSPR_TEXTURE, 2);
// Alpha copied to all channels, so that LRP weighs red, green and blue alike.
constexpr std::uint32_t t0Alpha =
    d3d_ps_source(D3DSPR_TEXTURE, 0, D3DSPSM_NONE, D3DSP_REPLICATEALPHA);
constexpr std::uint32_t t1Alpha =
    d3d_ps_source(D3DSPR_TEXTURE, 1, D3DSPSM_NONE, D3DSP_REPLICATEALPHA);

} // namespace

// Stage 1 is not sampled; the reflection comes from t2. The MAD step brightens without passing 1
// for inputs from 0 to 1: r0 = 0.6 and r1 = 0.25 give 0.75 x 0.6 + 0.25 = 0.7.
const std::uint32_t rnd_plain_paint_program[] = {
    VERSION,                               //
    TEX,       T0_OUT,                     //
    TEX,       T2_OUT,                     //
    MUL,       R0,     t0,         v0,     // r0 = t0 v0
    MUL,       R1,     c0,         t2,     // r1 = c0 t2
    MAD,       R0,     oneMinusR1, r0, r1, // r0 = (1 - r1) r0 + r1
    ADD,       R0,     r0,         v1,     // + v1
    D3DPS_END,
};

// The reflection is in t1 here, so the caller must bind it to stage 1. This is the one program
// that reads c1, which must be loaded along with c0.
const std::uint32_t rnd_colour_paint_program[] = {
    VERSION,                               //
    TEX,       T0_OUT,                     //
    TEX,       T1_OUT,                     //
    LRP,       R0,     t0Alpha,    t0, c1, // r0 = t0.a t0 + (1 - t0.a) c1
    MUL,       R1,     c0,         t1,     // r1 = c0 t1
    MUL,       R0,     r0,         v0,     // r0 = r0 v0
    MAD,       R0,     oneMinusR1, r0, r1, // r0 = (1 - r1) r0 + r1
    ADD,       R0,     r0,         v1,     // + v1
    D3DPS_END,
};

// The decal's own alpha decides how far it covers the base: 0 leaves t0, 1 shows t1. The lighting
// by v0 comes after this blend, so it falls on both.
const std::uint32_t rnd_decal_paint_program[] = {
    VERSION,                               //
    TEX,       T0_OUT,                     //
    TEX,       T1_OUT,                     //
    TEX,       T2_OUT,                     //
    LRP,       R0,     t1Alpha,    t1, t0, // r0 = t1.a t1 + (1 - t1.a) t0
    MUL,       R1,     c0,         t2,     // r1 = c0 t2
    MUL,       R0,     r0,         v0,     // r0 = r0 v0
    MAD,       R0,     oneMinusR1, r0, r1, // r0 = (1 - r1) r0 + r1
    ADD,       R0,     r0,         v1,     // + v1
    D3DPS_END,
};
