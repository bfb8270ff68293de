/*
 * Supplies the numbers and plain records that drawing calls, state arrays and log names have in
 * common. The type names for pools, primitives and states are aliases of a 32-bit integer, so the
 * compiler accepts any number and the code that takes one must handle unknown values. Some groups
 * are plain enumerations, while others are bit fields that are combined and must be masked before
 * comparison. State numbers serve directly as array indices, bounded by the count constants.
 */
#pragma once

#include "host/d3d8/D3dLight8.h"
#include "host/d3d8/d3d8_types.h"

// The values and records of the stand-in's drawing calls: memory pools, locks,
// the flexible vertex format, primitives, transforms, render and texture-stage
// states, materials and the descriptions of buffers and surfaces. Constants
// carry Direct3D 8's numbers.

using D3dPool = std::uint32_t;
// d3d_pool_text uses these four numbers as indices into its names, so they must stay in step with
// them.
constexpr D3dPool D3DPOOL_DEFAULT = 0;
constexpr D3dPool D3DPOOL_MANAGED = 1;
constexpr D3dPool D3DPOOL_SYSTEMMEM = 2;
constexpr D3dPool D3DPOOL_SCRATCH = 3;

// Lock flags.
constexpr std::uint32_t D3DLOCK_READONLY = 0x10;
// Discard gives up the buffer's old contents, while no-overwrite promises to leave alone the data
// that earlier draws may still use. Both let a lock avoid waiting for the graphics card.
constexpr std::uint32_t D3DLOCK_DISCARD = 0x2000;
constexpr std::uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
constexpr std::uint32_t D3DLOCK_NOSYSLOCK = 0x800;

// The flexible vertex format.
constexpr std::uint32_t D3DFVF_XYZ = 0x002;
// The position kinds are values of one field, not separate flags: 0x006 for XYZB1 contains the
// bits of both XYZ and XYZRHW. Mask with D3DFVF_POSITION_MASK and compare, since testing a single
// bit would confuse them.
constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
constexpr std::uint32_t D3DFVF_XYZB1 = 0x006;
constexpr std::uint32_t D3DFVF_XYZB2 = 0x008;
constexpr std::uint32_t D3DFVF_XYZB3 = 0x00A;
constexpr std::uint32_t D3DFVF_XYZB4 = 0x00C;
constexpr std::uint32_t D3DFVF_XYZB5 = 0x00E;
// Equal to D3DFVF_XYZB5 because that kind has all three bits of the field set.
constexpr std::uint32_t D3DFVF_POSITION_MASK = 0x00E;
// From here to SPECULAR each constant is a bit of its own and can be tested alone.
constexpr std::uint32_t D3DFVF_NORMAL = 0x010;
constexpr std::uint32_t D3DFVF_PSIZE = 0x020;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr std::uint32_t D3DFVF_SPECULAR = 0x080;
// The number of texture coordinate sets, not a flag for each: 0x200 shifted right by 8 gives 2.
// Combining TEX1 and TEX2 with "or" would give 0x300, which is TEX3.
constexpr std::uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr std::uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
// Zero, so it cannot be tested with "and"; the masked count must be compared.
constexpr std::uint32_t D3DFVF_TEX0 = 0x000;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;
constexpr std::uint32_t D3DFVF_TEX2 = 0x200;
constexpr std::uint32_t D3DFVF_TEX3 = 0x300;
constexpr std::uint32_t D3DFVF_TEX4 = 0x400;
constexpr std::uint32_t D3DFVF_TEX8 = 0x800;

// Primitives.
using D3dPrimitiveType = std::uint32_t;
// Numbering starts at 1, which leaves 0 as an unknown primitive.
constexpr D3dPrimitiveType D3DPT_POINTLIST = 1;
constexpr D3dPrimitiveType D3DPT_LINELIST = 2;
constexpr D3dPrimitiveType D3DPT_LINESTRIP = 3;
constexpr D3dPrimitiveType D3DPT_TRIANGLELIST = 4;
constexpr D3dPrimitiveType D3DPT_TRIANGLESTRIP = 5;
constexpr D3dPrimitiveType D3DPT_TRIANGLEFAN = 6;

// The vertices or indices a draw of that many primitives takes; 0 for an
// unknown primitive.
constexpr std::uint32_t d3d_primitive_elements(D3dPrimitiveType type, std::uint32_t primitives) {
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    // Separate primitives share no vertices, so the count is a plain multiple. The product is 32
    // bits wide and wraps if it does not fit; for triangles that happens above 1431655765
    // primitives.
    case D3DPT_LINELIST:
        return primitives * 2;
    // The first line takes two points and each further line one more, so 3 lines take 4.
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    // The first triangle takes three vertices and each further one adds a single vertex, so 5
    // triangles take 7. Zero primitives still give 2 here, so a caller for whom an empty draw
    // matters must test for it first.
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

// Transforms.
using D3dTransformState = std::uint32_t;
constexpr D3dTransformState D3DTS_VIEW = 2;
constexpr D3dTransformState D3DTS_PROJECTION = 3;
// The first of eight consecutive numbers, 16 to 23; add the stage number to get that stage's
// matrix.
constexpr D3dTransformState D3DTS_TEXTURE0 = 16;
constexpr D3dTransformState D3DTS_WORLD = 256;
constexpr D3dTransformState D3DTS_WORLD1 = 257;
constexpr D3dTransformState D3DTS_WORLD2 = 258;
constexpr D3dTransformState D3DTS_WORLD3 = 259;
// World matrix n of vertex blending (0 is D3DTS_WORLD).
constexpr D3dTransformState d3d_ts_world_matrix(std::uint32_t n) {
    return D3DTS_WORLD + n;
}

// Render states (the ones with their own number in Direct3D 8).
using D3dRenderState = std::uint32_t;
// The default is 1 or 0 depending on whether the device has an automatic depth buffer.
constexpr D3dRenderState D3DRS_ZENABLE = 7;
constexpr D3dRenderState D3DRS_FILLMODE = 8;
constexpr D3dRenderState D3DRS_SHADEMODE = 9;
constexpr D3dRenderState D3DRS_ZWRITEENABLE = 14;
constexpr D3dRenderState D3DRS_ALPHATESTENABLE = 15;
constexpr D3dRenderState D3DRS_LASTPIXEL = 16;
constexpr D3dRenderState D3DRS_SRCBLEND = 19;
constexpr D3dRenderState D3DRS_DESTBLEND = 20;
constexpr D3dRenderState D3DRS_CULLMODE = 22;
constexpr D3dRenderState D3DRS_ZFUNC = 23;
constexpr D3dRenderState D3DRS_ALPHAREF = 24;
constexpr D3dRenderState D3DRS_ALPHAFUNC = 25;
constexpr D3dRenderState D3DRS_DITHERENABLE = 26;
constexpr D3dRenderState D3DRS_ALPHABLENDENABLE = 27;
constexpr D3dRenderState D3DRS_FOGENABLE = 28;
constexpr D3dRenderState D3DRS_SPECULARENABLE = 29;
constexpr D3dRenderState D3DRS_FOGCOLOR = 34;
constexpr D3dRenderState D3DRS_FOGTABLEMODE = 35;
// Fog start, end and density are floats stored as their bits in the integer state.
constexpr D3dRenderState D3DRS_FOGSTART = 36;
constexpr D3dRenderState D3DRS_FOGEND = 37;
constexpr D3dRenderState D3DRS_FOGDENSITY = 38;
constexpr D3dRenderState D3DRS_ZBIAS = 47;
constexpr D3dRenderState D3DRS_RANGEFOGENABLE = 48;
constexpr D3dRenderState D3DRS_STENCILENABLE = 52;
constexpr D3dRenderState D3DRS_STENCILFAIL = 53;
constexpr D3dRenderState D3DRS_STENCILZFAIL = 54;
constexpr D3dRenderState D3DRS_STENCILPASS = 55;
constexpr D3dRenderState D3DRS_STENCILFUNC = 56;
constexpr D3dRenderState D3DRS_STENCILREF = 57;
constexpr D3dRenderState D3DRS_STENCILMASK = 58;
constexpr D3dRenderState D3DRS_STENCILWRITEMASK = 59;
// The constant colour that a stage reads through D3DTA_TFACTOR.
constexpr D3dRenderState D3DRS_TEXTUREFACTOR = 60;
// The first of eight states, one per texture coordinate set, numbered 128 to 135. The others are
// reached by adding to this one.
constexpr D3dRenderState D3DRS_WRAP0 = 128;
constexpr D3dRenderState D3DRS_CLIPPING = 136;
constexpr D3dRenderState D3DRS_LIGHTING = 137;
constexpr D3dRenderState D3DRS_AMBIENT = 139;
constexpr D3dRenderState D3DRS_FOGVERTEXMODE = 140;
constexpr D3dRenderState D3DRS_COLORVERTEX = 141;
constexpr D3dRenderState D3DRS_LOCALVIEWER = 142;
constexpr D3dRenderState D3DRS_NORMALIZENORMALS = 143;
constexpr D3dRenderState D3DRS_DIFFUSEMATERIALSOURCE = 145;
constexpr D3dRenderState D3DRS_SPECULARMATERIALSOURCE = 146;
constexpr D3dRenderState D3DRS_AMBIENTMATERIALSOURCE = 147;
constexpr D3dRenderState D3DRS_EMISSIVEMATERIALSOURCE = 148;
constexpr D3dRenderState D3DRS_VERTEXBLEND = 151;
constexpr D3dRenderState D3DRS_CLIPPLANEENABLE = 152;
constexpr D3dRenderState D3DRS_SOFTWAREVERTEXPROCESSING = 153;
// Point sizes and the three point scale factors are stored as float bits, while the two enable
// states among them are plain integers.
constexpr D3dRenderState D3DRS_POINTSIZE = 154;
constexpr D3dRenderState D3DRS_POINTSIZE_MIN = 155;
constexpr D3dRenderState D3DRS_POINTSPRITEENABLE = 156;
constexpr D3dRenderState D3DRS_POINTSCALEENABLE = 157;
constexpr D3dRenderState D3DRS_POINTSCALE_A = 158;
constexpr D3dRenderState D3DRS_POINTSCALE_B = 159;
constexpr D3dRenderState D3DRS_POINTSCALE_C = 160;
constexpr D3dRenderState D3DRS_MULTISAMPLEANTIALIAS = 161;
constexpr D3dRenderState D3DRS_MULTISAMPLEMASK = 162;
constexpr D3dRenderState D3DRS_PATCHEDGESTYLE = 163;
constexpr D3dRenderState D3DRS_PATCHSEGMENTS = 164;
constexpr D3dRenderState D3DRS_POINTSIZE_MAX = 166;
constexpr D3dRenderState D3DRS_INDEXEDVERTEXBLENDENABLE = 167;
// One bit for each colour channel, so the default 0xF writes all four.
constexpr D3dRenderState D3DRS_COLORWRITEENABLE = 168;
// Takes effect with D3DVBF_TWEENING, and is a float stored as its bits.
constexpr D3dRenderState D3DRS_TWEENFACTOR = 170;
constexpr D3dRenderState D3DRS_BLENDOP = 171;
// One past the highest render state the device stores.
constexpr std::uint32_t D3D_RENDER_STATE_COUNT = 176;

// Values of the vertex-pipeline and pixel states.
constexpr std::uint32_t D3DCULL_NONE = 1;
// Names the winding that is thrown away, so the default D3DCULL_CCW keeps clockwise triangles.
constexpr std::uint32_t D3DCULL_CW = 2;
constexpr std::uint32_t D3DCULL_CCW = 3;
// Comparison values start at 1, so a cleared state is no valid comparison and needs an explicit
// default. The new value stands on the left: LESS passes a pixel nearer than the stored depth.
constexpr std::uint32_t D3DCMP_NEVER = 1;
constexpr std::uint32_t D3DCMP_LESS = 2;
constexpr std::uint32_t D3DCMP_EQUAL = 3;
constexpr std::uint32_t D3DCMP_LESSEQUAL = 4;
constexpr std::uint32_t D3DCMP_GREATER = 5;
constexpr std::uint32_t D3DCMP_NOTEQUAL = 6;
constexpr std::uint32_t D3DCMP_GREATEREQUAL = 7;
constexpr std::uint32_t D3DCMP_ALWAYS = 8;
constexpr std::uint32_t D3DMCS_MATERIAL = 0;
// COLOR1 is the vertex's diffuse colour and COLOR2 its specular colour; MATERIAL takes the value
// from the current material instead.
constexpr std::uint32_t D3DMCS_COLOR1 = 1;
constexpr std::uint32_t D3DMCS_COLOR2 = 2;
constexpr std::uint32_t D3DFOG_NONE = 0;
constexpr std::uint32_t D3DFOG_EXP = 1;
constexpr std::uint32_t D3DFOG_EXP2 = 2;
constexpr std::uint32_t D3DFOG_LINEAR = 3;
constexpr std::uint32_t D3DBLEND_ZERO = 1;
constexpr std::uint32_t D3DBLEND_ONE = 2;
constexpr std::uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr std::uint32_t D3DBLEND_INVSRCCOLOR = 4;
// The usual pair for transparency is SRCALPHA for the source and INVSRCALPHA for the target: with
// alpha 0.25, source 1.0 and target 0.2, the result is 0.25 + 0.15 = 0.4.
constexpr std::uint32_t D3DBLEND_SRCALPHA = 5;
constexpr std::uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr std::uint32_t D3DBLEND_DESTALPHA = 7;
constexpr std::uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr std::uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr std::uint32_t D3DBLEND_INVDESTCOLOR = 10;
constexpr std::uint32_t D3DBLEND_SRCALPHASAT = 11;
constexpr std::uint32_t D3DBLEND_BOTHSRCALPHA = 12;
constexpr std::uint32_t D3DBLEND_BOTHINVSRCALPHA = 13;
constexpr std::uint32_t D3DBLENDOP_ADD = 1;
// SUBTRACT takes the target from the source and REVSUBTRACT the source from the target.
constexpr std::uint32_t D3DBLENDOP_SUBTRACT = 2;
constexpr std::uint32_t D3DBLENDOP_REVSUBTRACT = 3;
constexpr std::uint32_t D3DBLENDOP_MIN = 4;
constexpr std::uint32_t D3DBLENDOP_MAX = 5;
// Vertex blending: 1 to 3 weights blend 2 to 4 world matrices.
constexpr std::uint32_t D3DVBF_DISABLE = 0;
constexpr std::uint32_t D3DVBF_1WEIGHTS = 1;
constexpr std::uint32_t D3DVBF_2WEIGHTS = 2;
constexpr std::uint32_t D3DVBF_3WEIGHTS = 3;
constexpr std::uint32_t D3DVBF_TWEENING = 255;
// Blends nothing, but uses a single matrix with weight 1, which matters with indexed blending
// because the vertex then chooses that matrix. The number is not next to the other weight counts,
// so the count cannot be had by arithmetic.
constexpr std::uint32_t D3DVBF_0WEIGHTS = 256;

// Texture-stage states.
using D3dTextureStageState = std::uint32_t;
constexpr D3dTextureStageState D3DTSS_COLOROP = 1;
constexpr D3dTextureStageState D3DTSS_COLORARG1 = 2;
constexpr D3dTextureStageState D3DTSS_COLORARG2 = 3;
constexpr D3dTextureStageState D3DTSS_ALPHAOP = 4;
constexpr D3dTextureStageState D3DTSS_ALPHAARG1 = 5;
constexpr D3dTextureStageState D3DTSS_ALPHAARG2 = 6;
constexpr D3dTextureStageState D3DTSS_TEXCOORDINDEX = 11;
constexpr D3dTextureStageState D3DTSS_ADDRESSU = 13;
constexpr D3dTextureStageState D3DTSS_ADDRESSV = 14;
constexpr D3dTextureStageState D3DTSS_BORDERCOLOR = 15;
constexpr D3dTextureStageState D3DTSS_MAGFILTER = 16;
constexpr D3dTextureStageState D3DTSS_MINFILTER = 17;
constexpr D3dTextureStageState D3DTSS_MIPFILTER = 18;
constexpr D3dTextureStageState D3DTSS_MIPMAPLODBIAS = 19;
constexpr D3dTextureStageState D3DTSS_MAXMIPLEVEL = 20;
constexpr D3dTextureStageState D3DTSS_MAXANISOTROPY = 21;
constexpr D3dTextureStageState D3DTSS_TEXTURETRANSFORMFLAGS = 24;
// Not next to ADDRESSU and ADDRESSV, so the three directions cannot be reached by counting up from
// the first.
constexpr D3dTextureStageState D3DTSS_ADDRESSW = 25;
// The third argument, used by the operations with three inputs, MULTIPLYADD and LERP.
constexpr D3dTextureStageState D3DTSS_COLORARG0 = 26;
constexpr D3dTextureStageState D3DTSS_ALPHAARG0 = 27;
// Chooses whether a stage writes to D3DTA_CURRENT or to D3DTA_TEMP for a later stage to read.
constexpr D3dTextureStageState D3DTSS_RESULTARG = 28;
// One past the highest texture-stage state the device stores.
constexpr std::uint32_t D3D_STAGE_STATE_COUNT = 29;
// The default coordinate index and the texture matrices both follow the stage number, so they run
// over the same range, 0 to 7.
constexpr std::uint32_t D3D_STAGE_COUNT = 8;

// Texture-stage operations.
constexpr std::uint32_t D3DTOP_DISABLE = 1;
constexpr std::uint32_t D3DTOP_SELECTARG1 = 2;
constexpr std::uint32_t D3DTOP_SELECTARG2 = 3;
constexpr std::uint32_t D3DTOP_MODULATE = 4;
constexpr std::uint32_t D3DTOP_MODULATE2X = 5;
constexpr std::uint32_t D3DTOP_MODULATE4X = 6;
constexpr std::uint32_t D3DTOP_ADD = 7;
// Subtracts 0.5 from the sum so that an argument can darken as well as brighten: 0.7 and 0.4 give
// 0.6.
constexpr std::uint32_t D3DTOP_ADDSIGNED = 8;
constexpr std::uint32_t D3DTOP_ADDSIGNED2X = 9;
constexpr std::uint32_t D3DTOP_SUBTRACT = 10;
// Adds and then takes off the product, so two values of 0.5 give 0.75 and the sum does not pass 1.
constexpr std::uint32_t D3DTOP_ADDSMOOTH = 11;
// The blend operations differ in where the weight comes from: vertex diffuse, texture, texture
// factor or current alpha. The weight goes to argument 1 and the remainder to argument 2.
constexpr std::uint32_t D3DTOP_BLENDDIFFUSEALPHA = 12;
constexpr std::uint32_t D3DTOP_BLENDTEXTUREALPHA = 13;
constexpr std::uint32_t D3DTOP_BLENDFACTORALPHA = 14;
// For a texture already multiplied by its alpha: argument 1 is added whole and only argument 2 is
// scaled by one minus alpha.
constexpr std::uint32_t D3DTOP_BLENDTEXTUREALPHAPM = 15;
constexpr std::uint32_t D3DTOP_BLENDCURRENTALPHA = 16;
constexpr std::uint32_t D3DTOP_PREMODULATE = 17;
constexpr std::uint32_t D3DTOP_MODULATEALPHA_ADDCOLOR = 18;
constexpr std::uint32_t D3DTOP_MODULATECOLOR_ADDALPHA = 19;
constexpr std::uint32_t D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20;
constexpr std::uint32_t D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21;
constexpr std::uint32_t D3DTOP_BUMPENVMAP = 22;
constexpr std::uint32_t D3DTOP_BUMPENVMAPLUMINANCE = 23;
constexpr std::uint32_t D3DTOP_DOTPRODUCT3 = 24;
constexpr std::uint32_t D3DTOP_MULTIPLYADD = 25;
constexpr std::uint32_t D3DTOP_LERP = 26;
// Stage arguments: a register and its modifiers.
constexpr std::uint32_t D3DTA_SELECTMASK = 0x0F;
constexpr std::uint32_t D3DTA_DIFFUSE = 0;
constexpr std::uint32_t D3DTA_CURRENT = 1;
constexpr std::uint32_t D3DTA_TEXTURE = 2;
constexpr std::uint32_t D3DTA_TFACTOR = 3;
constexpr std::uint32_t D3DTA_SPECULAR = 4;
constexpr std::uint32_t D3DTA_TEMP = 5;
// Uses one minus the register's value, and can be combined with ALPHAREPLICATE, which spreads
// alpha over the colour channels.
constexpr std::uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr std::uint32_t D3DTA_ALPHAREPLICATE = 0x20;
// Texture coordinate generation, in the high word of TEXCOORDINDEX.
constexpr std::uint32_t D3DTSS_TCI_PASSTHRU = 0x00000;
// Combined with a set number in the low word: 0x10001 generates from the normal and keeps index 1.
// Split the two words before using the index.
constexpr std::uint32_t D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
constexpr std::uint32_t D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
constexpr std::uint32_t D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;
// Texture transforms: the number of coordinates the matrix gives.
constexpr std::uint32_t D3DTTFF_DISABLE = 0;
constexpr std::uint32_t D3DTTFF_COUNT1 = 1;
constexpr std::uint32_t D3DTTFF_COUNT2 = 2;
constexpr std::uint32_t D3DTTFF_COUNT3 = 3;
constexpr std::uint32_t D3DTTFF_COUNT4 = 4;
// A flag added to a count, so COUNT3 with PROJECTED is 259. The last of the counted coordinates
// then divides the others.
constexpr std::uint32_t D3DTTFF_PROJECTED = 256;
constexpr std::uint32_t D3DTADDRESS_WRAP = 1;
constexpr std::uint32_t D3DTADDRESS_MIRROR = 2;
constexpr std::uint32_t D3DTADDRESS_CLAMP = 3;
// Outside the texture this shows the colour in D3DTSS_BORDERCOLOR.
constexpr std::uint32_t D3DTADDRESS_BORDER = 4;
constexpr std::uint32_t D3DTADDRESS_MIRRORONCE = 5;
// As a mipmap filter this keeps sampling on one level, which is the default.
constexpr std::uint32_t D3DTEXF_NONE = 0;
constexpr std::uint32_t D3DTEXF_POINT = 1;
constexpr std::uint32_t D3DTEXF_LINEAR = 2;
constexpr std::uint32_t D3DTEXF_ANISOTROPIC = 3;

// A 4 x 4 matrix in Direct3D's row-vector convention (v' = v M, translation in
// row 3), m[row][column].
struct D3dMatrix {
    // Stored row after row, so the translation is in m[3][0] to m[3][2], and d3d_matrix_text
    // prints the numbers in memory order.
    float m[4][4];
};

struct D3dMaterial8 {
    D3dColorValue diffuse;
    D3dColorValue ambient;
    D3dColorValue specular;
    D3dColorValue emissive;
    // The sharpness of the specular highlight; higher values give a smaller one.
    float power;
};

// What a surface or a texture level is.
struct D3dSurfaceDesc {
    D3dFormat format;
    D3dResourceType type;
    std::uint32_t usage;
    D3dPool pool;
    std::uint32_t size; // bytes of the pixels
    std::uint32_t multiSampleType;
    std::uint32_t width;
    std::uint32_t height;
};

// A locked rectangle: the bytes from one row to the next, and the first pixel.
struct D3dLockedRect {
    // Step between rows with this, not with width times pixel size, because rows may be padded:
    // with a pitch of 512, row 3 begins 1536 bytes after bits.
    std::int32_t pitch;
    void* bits;
};

struct D3dVertexBufferDesc {
    D3dFormat format;
    D3dResourceType type;
    std::uint32_t usage;
    D3dPool pool;
    std::uint32_t size;
    // Zero when the buffer was made without a flexible vertex format.
    std::uint32_t fvf;
};

struct D3dIndexBufferDesc {
    // Gives the width of an index, so size must be divided by 2 or 4 bytes to get the number of
    // indices.
    D3dFormat format;
    D3dResourceType type;
    std::uint32_t usage;
    D3dPool pool;
    std::uint32_t size;
};

// Signed coordinates, so a point can lie left of or above the origin.
struct D3dPoint {
    std::int32_t x;
    std::int32_t y;
};
