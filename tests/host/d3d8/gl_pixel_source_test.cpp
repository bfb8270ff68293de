// The pixel half of the GL backend's programs, read back from the frame:
// texture-stage operations and arguments, the temporary register, the
// specular add, blending, colour writes, the alpha test, fog and the version
// 1.1 pixel shaders.
#include "host/d3d8/GlDevice8.h"
#include "host/d3d8/d3d8_draw_names.h"
#include "host/d3d8/d3d8_pixel_shader.h"
#include "host/d3dx/d3dx_matrix.h"
#include "tests/host/d3d8/D3dScreenQuad.h"
#include "tests/host/d3d8/D3dTestDevice.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Edge of the window and of the quads that fill it. The probe positions and several expected
// colours in the tables are worked out for 64, so another size means working them out again.
constexpr int SIZE = 64;
constexpr std::uint32_t CLEAR = 0xFF000000u;
constexpr std::uint32_t TEXEL0 = 0x80C06020u;   // alpha 128: (192, 96, 32)
constexpr std::uint32_t TEXEL1 = 0xFF204080u;   // (32, 64, 128)
constexpr std::uint32_t DIFFUSE = 0xFF808080u;  // 0.502 grey
constexpr std::uint32_t SPECULAR = 0x00402010u; // (64, 32, 16)

// Direct3D render states are 32-bit integers, so a float state such as the fog range passes its
// bit pattern: 10.0f goes in as 0x41200000, not as 10. Copying with memcpy reads the bits without
// breaking the aliasing rules.
std::uint32_t float_bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Sets only the colour operation and its first two arguments. The alpha operation, COLORARG0 and
// RESULTARG keep what reset() gave them unless a row sets them itself. It is a free function so
// that the row lambdas, which capture nothing, can call it with the device they are handed.
void set_stage(Direct3DDevice8* device, std::uint32_t s, std::uint32_t op, std::uint32_t arg1,
               std::uint32_t arg2) {
    device->setTextureStageState(s, D3DTSS_COLOROP, op);
    device->setTextureStageState(s, D3DTSS_COLORARG1, arg1);
    device->setTextureStageState(s, D3DTSS_COLORARG2, arg2);
}

// A GL device on a 64 x 64 window with a one-texel texture on stages 0 and 1,
// no culling and no depth test.
class GlPixelTest : public D3dDeviceTest {
protected:
    void SetUp() override {
        // A fatal failure inside start() returns from start() alone. The wrapper ends SetUp as
        // well, before the device is used.
        ASSERT_NO_FATAL_FAILURE(start(false, SIZE));
        textures[0] = d3d_test_texture(device, 1, 1, {TEXEL0});
        textures[1] = d3d_test_texture(device, 1, 1, {TEXEL1});
        device->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->setRenderState(D3DRS_ZENABLE, 0);
    }
    void TearDown() override {
        // The stages let go of the textures before the test releases its references and before the
        // base class does its own teardown.
        device->setTexture(0, nullptr);
        device->setTexture(1, nullptr);
        for (Direct3DTexture8* t : textures) {
            if (t != nullptr) {
                t->release();
            }
        }
        D3dDeviceTest::TearDown();
    }

    // Every stage and render state back to Direct3D's defaults, the two
    // textures bound.
    void reset() {
        std::uint32_t stages[D3D_STAGE_COUNT][D3D_STAGE_STATE_COUNT];
        d3d_default_stage_states(stages);
        for (std::uint32_t s = 0; s < D3D_STAGE_COUNT; ++s) {
            // Stage state numbers begin at 1 with D3DTSS_COLOROP, so column 0 holds no state. By
            // Direct3D's defaults stage 0 multiplies texture by current and later stages are
            // disabled; the table rows describe only what they change from that.
            for (std::uint32_t n = 1; n < D3D_STAGE_STATE_COUNT; ++n) {
                device->setTextureStageState(s, n, stages[s][n]);
            }
        }
        device->setTexture(0, textures[0]);
        device->setTexture(1, textures[1]);
        // These render states are the only ones put back here. The texture factor, blend factors,
        // alpha function and reference, fog mode, range and colour, and the transforms keep the
        // values of earlier rows, so a row that depends on one must set it.
        device->setRenderState(D3DRS_SPECULARENABLE, 0);
        device->setRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->setRenderState(D3DRS_ALPHATESTENABLE, 0);
        device->setRenderState(D3DRS_FOGENABLE, 0);
        device->setRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        device->setRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    }

    void stage(std::uint32_t s, std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
        set_stage(device, s, op, arg1, arg2);
    }

    // Draws a quad over the whole target and gives the pixel at (x, y).
    std::uint32_t draw(std::uint32_t diffuse = DIFFUSE, std::uint32_t specular = SPECULAR,
                       int x = SIZE / 2, int y = SIZE / 2) {
        // State has to be in place before draw() is called, as it clears, draws and reads back in
        // one go. The specular colour shows only with SPECULARENABLE on; its alpha matters only as
        // a fog factor.
        device->clear(0, nullptr, D3DCLEAR_TARGET, CLEAR, 1.0f, 0);
        device->beginScene();
        d3d_test_screen_quad(device, 0, 0, SIZE, SIZE, diffuse, specular);
        device->endScene();
        return pixel(x, y);
    }

    std::uint32_t pixel(int x, int y) { return d3d_test_pixel(device, x, y); }

    // Null until SetUp creates them, which is what TearDown tests before releasing.
    Direct3DTexture8* textures[2] = {};
};

// Each row changes a few states from the defaults and names the resulting colour at the centre.
// The default result is texture times diffuse: (192, 96, 32) x 0.502 = (96, 48, 16).
TEST_F(GlPixelTest, StageOperationsAndArguments) {
    const struct {
        const char* what;
        std::function<void(Direct3DDevice8*)> set;
        std::uint32_t expected;
    } rows[] = {
        {"stage 0 modulates texture and diffuse", [](Direct3DDevice8*) {},
         d3d_test_rgb(96, 48, 16)},
        {"SELECTARG2: the diffuse colour",
         [](Direct3DDevice8* d) {
             // Stage 0 has no stage before it, so CURRENT reads the diffuse colour there.
             set_stage(d, 0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT);
         },
         d3d_test_rgb(128, 128, 128)},
        {"stage 1 adds its texture",
         [](Direct3DDevice8* d) { set_stage(d, 1, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT); },
         d3d_test_rgb(128, 112, 144)},
        {"BLENDTEXTUREALPHA of texture and factor",
         [](Direct3DDevice8* d) {
             // Texture alpha 128 weighs the texture by 0.502 and the blue factor by 0.498. Blue is
             // 32 x 0.502 + 255 x 0.498 = 143; red and green are just halved.
             d->setRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FFu);
             set_stage(d, 0, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR);
         },
         d3d_test_rgb(96, 48, 143)},
        {"MULTIPLYADD: current plus texture times factor",
         [](Direct3DDevice8* d) {
             d->setRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080u);
             set_stage(d, 1, D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_TFACTOR);
             // MULTIPLYADD takes a third argument, the one that is added: (96, 48, 16) + (32, 64,
             // 128) x 0.502 = (112, 80, 80).
             d->setTextureStageState(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
         },
         d3d_test_rgb(112, 80, 80)},
        {"RESULTARG TEMP, read back by the next stage",
         [](Direct3DDevice8* d) {
             set_stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
             // With the result sent to the temporary register, CURRENT still holds the diffuse
             // colour when stage 1 multiplies the two. Were the texture written to CURRENT
             // instead, the product would not come to (96, 48, 16).
             d->setTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
             set_stage(d, 1, D3DTOP_MODULATE, D3DTA_TEMP, D3DTA_CURRENT);
         },
         d3d_test_rgb(96, 48, 16)},
        {"complemented texture",
         [](Direct3DDevice8* d) {
             // The complement is taken before the operation: 255 - (192, 96, 32) = (63, 159, 223),
             // halved to (32, 80, 112).
             set_stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE);
         },
         d3d_test_rgb(32, 80, 112)},
        {"texture alpha replicated",
         [](Direct3DDevice8* d) {
             // Alpha 128 stands in for all three colour channels, so the result is an even grey:
             // 128 x 0.502 = 64.
             set_stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE);
         },
         d3d_test_rgb(64, 64, 64)},
        {"specular added after the stages",
         [](Direct3DDevice8* d) { d->setRenderState(D3DRS_SPECULARENABLE, 1); },
         d3d_test_rgb(160, 80, 32)},
        {"a disabled stage ends the chain",
         [](Direct3DDevice8* d) {
             // Stage 1 is left disabled, so stage 2 must not run although it is set up. If it did,
             // adding the white factor would turn the pixel white.
             set_stage(d, 2, D3DTOP_ADD, D3DTA_TFACTOR, D3DTA_CURRENT);
             d->setRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
         },
         d3d_test_rgb(96, 48, 16)},
        {"LERP by the factor between texture and diffuse",
         [](Direct3DDevice8* d) {
             d->setRenderState(D3DRS_TEXTUREFACTOR, 0xFF404040u);
             set_stage(d, 0, D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE);
             // LERP takes its weight from COLORARG0. The factor 0x40 is 0.251, so red is 192 x
             // 0.251 + 128 x 0.749 = 144.
             d->setTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
         },
         d3d_test_rgb(144, 120, 104)},
        {"MODULATE2X",
         [](Direct3DDevice8* d) {
             // The product is doubled before it is rounded to eight bits: 192 x 0.502 x 2 = 192.7,
             // hence 193 and not twice 96.
             set_stage(d, 0, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         },
         d3d_test_rgb(193, 96, 32)},
        {"SUBTRACT clamps at 0",
         [](Direct3DDevice8* d) { set_stage(d, 0, D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE); },
         d3d_test_rgb(64, 0, 0)},
        {"ADDSIGNED",
         [](Direct3DDevice8* d) {
             // ADDSIGNED subtracts a half from the sum. With a diffuse colour of about a half the
             // two cancel and the texture comes through nearly unchanged.
             set_stage(d, 0, D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE);
         },
         d3d_test_rgb(192, 96, 32)},
    };
    for (const auto& row : rows) {
        // Resetting before each row keeps the stage states of one row from leaking into the next.
        // The tolerance of 2 allows for rounding in the arithmetic and in the frame.
        reset();
        row.set(device);
        EXPECT_COLOUR_NEAR(draw(), row.expected, 2) << row.what;
    }
}

// Each row blends the default stage result, (96, 48, 16), over a frame cleared to its own colour.
// The source alpha is the texture's 128 by default, since stage 0 selects the texture for alpha.
TEST_F(GlPixelTest, AlphaOperationsAndBlending) {
    const struct {
        const char* what;
        std::function<void(Direct3DDevice8*)> set;
        std::uint32_t first; // the colour drawn before, opaque
        std::uint32_t expected;
    } rows[] = {
        {"texture alpha blends over the frame",
         [](Direct3DDevice8* d) {
             // Source weight 0.502 and frame weight 0.498 give blue 16 x 0.502 + 255 x 0.498 =
             // 135.
             d->setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
             d->setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         },
         0xFF0000FFu, d3d_test_rgb(48, 24, 135)},
        {"stage 0 alpha disabled passes the diffuse alpha",
         [](Direct3DDevice8* d) {
             // With no alpha operation the diffuse alpha of 255 goes on to the blend, so the quad
             // covers the blue frame completely.
             d->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
             d->setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
             d->setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         },
         0xFF0000FFu, d3d_test_rgb(96, 48, 16)},
        {"ZERO, SRCCOLOR multiplies the frame",
         [](Direct3DDevice8* d) {
             // The source adds nothing itself and only scales the frame: red is 200 x 96 / 255,
             // about 76.
             d->setRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
             d->setRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
         },
         0xFFC8FF64u, d3d_test_rgb(76, 48, 6)},
        {"ONE, ONE adds",
         [](Direct3DDevice8* d) {
             // Green reaches 240 + 48 = 288 and has to saturate at 255 instead of wrapping round.
             d->setRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
             d->setRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         },
         0xFF40F080u, d3d_test_rgb(160, 255, 144)},
        {"INVDESTCOLOR, ONE",
         [](Direct3DDevice8* d) {
             // The source is scaled by what is left above the frame's value: red is 96 x 0.498 +
             // 128 = 176.
             d->setRenderState(D3DRS_SRCBLEND, D3DBLEND_INVDESTCOLOR);
             d->setRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         },
         0xFF808080u, d3d_test_rgb(176, 152, 136)},
        {"reverse subtraction",
         [](Direct3DDevice8* d) {
             d->setRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
             d->setRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
             // Reverse subtraction takes the source from the frame: 255 - 96 = 159. The plain
             // order would give negative values, clamped to black.
             d->setRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
         },
         0xFFFFFFFFu, d3d_test_rgb(159, 207, 239)},
        {"red writes only",
         [](Direct3DDevice8* d) {
             d->setRenderState(D3DRS_ALPHABLENDENABLE, 0);
             // Bit 1 is red. The expected blue of 255 comes from the clear, which is made with
             // this mask already set, so the clear has to write every colour channel despite the
             // mask.
             d->setRenderState(D3DRS_COLORWRITEENABLE, 1);
         },
         0xFF0000FFu, d3d_test_rgb(96, 0, 255)},
    };
    for (const auto& row : rows) {
        reset();
        // Blending goes on after reset(), which turns it off, and before the row's own states, so
        // that the last row can turn it off again.
        device->setRenderState(D3DRS_ALPHABLENDENABLE, 1);
        row.set(device);
        device->clear(0, nullptr, D3DCLEAR_TARGET, row.first, 1.0f, 0);
        device->beginScene();
        d3d_test_screen_quad(device, 0, 0, SIZE, SIZE, DIFFUSE, 0);
        device->endScene();
        EXPECT_COLOUR_NEAR(pixel(SIZE / 2, SIZE / 2), row.expected, 2) << row.what;
    }
}

// The reference stays at 56 while the fragment's alpha moves around it by single steps, so a
// comparison off by one 8-bit step, or a strict one made inclusive, shows up.
TEST_F(GlPixelTest, AlphaTestAgainstTheReference) {
    const struct {
        std::uint32_t function;
        std::uint32_t alpha;
        bool drawn;
    } rows[] = {
        {D3DCMP_GREATER, 56, false}, {D3DCMP_GREATER, 57, true}, {D3DCMP_LESS, 55, true},
        {D3DCMP_LESS, 56, false},    {D3DCMP_EQUAL, 56, true},   {D3DCMP_NOTEQUAL, 56, false},
        {D3DCMP_NEVER, 255, false},  {D3DCMP_ALWAYS, 0, true},
    };
    for (const auto& row : rows) {
        reset();
        stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        // The alpha must come from the vertices, not from the texel's constant 128. ALPHAARG2 is
        // CURRENT by default, which at stage 0 is the diffuse alpha.
        device->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        device->setRenderState(D3DRS_ALPHATESTENABLE, 1);
        device->setRenderState(D3DRS_ALPHAFUNC, row.function);
        device->setRenderState(D3DRS_ALPHAREF, 56);
        std::uint32_t colour = draw(row.alpha << 24 | 0x00FFFFFFu, 0);
        // The comparison is exact, alpha included. A drawn pixel is expected with alpha 255
        // whatever the quad's own alpha was, so the value read back must not carry the drawn
        // alpha.
        EXPECT_EQ(colour, row.drawn ? 0xFFFFFFFFu : CLEAR)
            << "function " << row.function << ", alpha " << row.alpha;
    }
}

// Linear fog keeps (end - d) / (end - start) of the pixel's colour and takes the rest from the fog
// colour. Here d is either the depth or the distance from the eye. White stays 255 in blue under
// blue fog, so red and green show the factor.
TEST_F(GlPixelTest, FogByDepthByDistanceAndFromTheSpecularAlpha) {
    struct Vertex {
        float x, y, z;
        std::uint32_t diffuse;
    };
    D3dMatrix projection;
    // The view is 20 units over 64 pixels, or 3.2 pixels a unit, so x = 8 falls at pixel 32 + 25.6
    // = 57. It looks along -z, which puts the quads at z = -5 at depth 5.
    d3dx_matrix_ortho_rh(&projection, 20.0f, 20.0f, 0.0f, 20.0f);
    device->setTransform(D3DTS_PROJECTION, &projection);
    // Without this the vertices' own white would be replaced by a lighting result.
    device->setRenderState(D3DRS_LIGHTING, 0);
    const struct {
        const char* what;
        bool range;
        float centre; // of a unit quad, in x
        int x;
        std::uint32_t expected;
    } rows[] = {
        {"depth fog, centre", false, 0, 32, d3d_test_rgb(128, 128, 255)},
        {"depth fog, 8 units aside", false, 8, 57, d3d_test_rgb(128, 128, 255)},
        {"range fog, centre", true, 0, 32, d3d_test_rgb(126, 126, 255)},
        {"range fog, 8 units aside", true, 8, 57, d3d_test_rgb(15, 15, 255)},
    };
    for (const auto& row : rows) {
        reset();
        stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        device->setRenderState(D3DRS_FOGENABLE, 1);
        device->setRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        // By depth, both quads keep (10 - 5) / 10 = 0.5, or 128. By range, the corners of the
        // centre quad are sqrt(25.5) = 5.05 away, giving 126. At x = 8 the distance is about 9.4,
        // which leaves some 15 of 255.
        device->setRenderState(D3DRS_RANGEFOGENABLE, row.range ? 1 : 0);
        device->setRenderState(D3DRS_FOGSTART, float_bits(0.0f));
        device->setRenderState(D3DRS_FOGEND, float_bits(10.0f));
        device->setRenderState(D3DRS_FOGCOLOR, 0xFF0000FFu);
        // Vertex fog is interpolated: a small quad about the probe.
        const float l = row.centre - 0.5f;
        const float r = row.centre + 0.5f;
        const std::vector<Vertex> quad = {{l, 0.5f, -5, 0xFFFFFFFFu},
                                          {r, 0.5f, -5, 0xFFFFFFFFu},
                                          {l, -0.5f, -5, 0xFFFFFFFFu},
                                          {r, -0.5f, -5, 0xFFFFFFFFu}};
        device->clear(0, nullptr, D3DCLEAR_TARGET, CLEAR, 1.0f, 0);
        device->beginScene();
        device->setVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vertex));
        device->endScene();
        EXPECT_COLOUR_NEAR(pixel(row.x, 32), row.expected, 3) << row.what;
    }
    // Pre-transformed vertices carry the factor in the specular alpha.
    reset();
    stage(0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    device->setRenderState(D3DRS_FOGENABLE, 1);
    // No fog is computed now. Specular alpha 0x40 keeps 0.251 of the white, or 64, and 1.0 would
    // mean no fog. The specular colour itself is not added, as SPECULARENABLE is off.
    device->setRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    device->setRenderState(D3DRS_FOGCOLOR, 0xFF0000FFu);
    EXPECT_COLOUR_NEAR(draw(0xFFFFFFFFu, 0x40000000u), d3d_test_rgb(64, 64, 255), 2);
}

// Each row chooses a coordinate source, a matrix and a number of coordinates, then reads two
// pixels of the same quad to see which quadrants they land in.
TEST_F(GlPixelTest, CoordinatesGeneratedAndTransformed) {
    // Quadrants: red, green / blue, white.
    Direct3DTexture8* quadrants =
        d3d_test_texture(device, 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    const std::uint32_t red = d3d_test_rgb(255, 0, 0);
    const std::uint32_t green = d3d_test_rgb(0, 255, 0);
    const std::uint32_t blue = d3d_test_rgb(0, 0, 255);
    const std::uint32_t white = d3d_test_rgb(255, 255, 255);
    D3dMatrix identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    D3dMatrix shift = identity; // (u, v, 1, 0): row 2 moves u by a half
    // At pixel 12, u is 12.5 / 64 = 0.195 and moves to 0.695, over green. At pixel 52, u goes from
    // 0.82 to 1.32 and wraps to 0.32, over blue.
    shift.m[2][0] = 0.5f;
    D3dMatrix doubled = identity; // (2u, 2v, 2), divided by the third
    doubled.m[0][0] = doubled.m[1][1] = doubled.m[2][2] = 2.0f;
    // Eye position of the 20 x 20 view to (0.5 + x / 20, 0.5 - y / 20).
    D3dMatrix eyeToTexture = {};
    // Vectors are rows, so row 3 is the translation. The y scale is negative because eye y points
    // up while v points down. The result matches the quad's own coordinates, hence the same
    // colours as set 0.
    eyeToTexture.m[0][0] = 0.05f;
    eyeToTexture.m[1][1] = -0.05f;
    eyeToTexture.m[3][0] = 0.5f;
    eyeToTexture.m[3][1] = 0.5f;
    // The eye-space z of a normal or reflection along +z to u = 0.75, v = 0.25.
    D3dMatrix zToTopRight = {};
    // A z of 1 gives u = 0.5 + 0.25 = 0.75. Row 2 adds nothing to v, so the whole quad lands in
    // the green quadrant.
    zToTopRight.m[2][0] = 0.5f;
    zToTopRight.m[3][0] = 0.25f;
    zToTopRight.m[3][1] = 0.25f;
    const struct {
        const char* what;
        std::uint32_t index;
        std::uint32_t flags;
        D3dMatrix matrix;
        std::uint32_t topLeft; // at (12, 12)
        // Pixel 28 tells projection from its absence: u = 0.445 stays in red when the doubling is
        // divided out, but becomes 0.89, over white, when it is not.
        int probe;             // a second probe at (probe, probe)
        std::uint32_t atProbe;
    } rows[] = {
        {"set 0 as it is", 0, D3DTTFF_DISABLE, identity, red, 52, white},
        {"set 0 moved by row 2", 0, D3DTTFF_COUNT2, shift, green, 52, blue},
        {"projected by the third coordinate", 0, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, doubled, red,
         28, red},
        {"doubled without projection", 0, D3DTTFF_COUNT3, doubled, red, 28, white},
        {"camera-space position", D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_COUNT2, eyeToTexture, red,
         52, white},
        {"camera-space normal", D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_COUNT2, zToTopRight, green,
         52, green},
        {"camera-space reflection", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT2,
         zToTopRight, green, 52, green},
    };
    struct Vertex {
        float x, y, z;
        float nx, ny, nz;
        float u, v;
    };
    const std::vector<Vertex> quad = {{-10, 10, -5, 0, 0, 1, 0, 0},
                                      {10, 10, -5, 0, 0, 1, 1, 0},
                                      {-10, -10, -5, 0, 0, 1, 0, 1},
                                      {10, -10, -5, 0, 0, 1, 1, 1}};
    D3dMatrix projection;
    d3dx_matrix_ortho_rh(&projection, 20.0f, 20.0f, 0.0f, 20.0f);
    device->setTransform(D3DTS_PROJECTION, &projection);
    device->setRenderState(D3DRS_LIGHTING, 0);
    // With the local viewer off, the reflection is taken from one fixed view direction and is the
    // same over the quad. A local viewer would tilt it from vertex to vertex and move the
    // coordinates.
    device->setRenderState(D3DRS_LOCALVIEWER, 0);
    for (const auto& row : rows) {
        reset();
        device->setTexture(0, quadrants);
        stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        device->setTextureStageState(0, D3DTSS_TEXCOORDINDEX, row.index);
        device->setTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, row.flags);
        // reset() leaves transforms alone, so the matrix is set for every row, even where the
        // flags disable it.
        device->setTransform(D3DTS_TEXTURE0, &row.matrix);
        device->clear(0, nullptr, D3DCLEAR_TARGET, CLEAR, 1.0f, 0);
        device->beginScene();
        device->setVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vertex));
        device->endScene();
        EXPECT_COLOUR_NEAR(pixel(12, 12), row.topLeft, 2) << row.what;
        EXPECT_COLOUR_NEAR(pixel(row.probe, row.probe), row.atProbe, 2) << row.what;
    }
    // Unbound before the release, so stage 0 does not keep a texture the test has given up. The
    // loop uses EXPECT, so a mismatch above still gets here.
    device->setTexture(0, nullptr);
    quadrants->release();
}

// The quad's size sets the scale of sampling: at 64 pixels the two texels are magnified, at one
// pixel both fall into it and the texture is minified.
TEST_F(GlPixelTest, FilteringAndAddressing) {
    // Two texels, red and green; a second level all blue.
    Direct3DTexture8* pair =
        d3d_test_texture(device, 2, 1, {0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu});
    // Doubling u takes pixel 40 to 2 x 40.5 / 64 = 1.27. Wrapping brings it back to 0.27, over
    // red; clamping holds it at the edge, over green.
    D3dMatrix doubleU = {{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const struct {
        const char* what;
        std::uint32_t magnify;
        std::uint32_t mip;
        std::uint32_t address;
        bool doubled;
        // A one-pixel edge steps over two texels at once, which is level 1, the blue one. With mip
        // filtering off the first level is read instead.
        float size; // of the quad's edge in pixels
        int x;
        std::uint32_t expected;
    } rows[] = {
        {"point sampling", D3DTEXF_POINT, D3DTEXF_NONE, D3DTADDRESS_WRAP, false, 64, 33,
         d3d_test_rgb(0, 255, 0)},
        {"linear sampling between the texels", D3DTEXF_LINEAR, D3DTEXF_NONE, D3DTADDRESS_WRAP,
         false, 64, 32, d3d_test_rgb(123, 132, 0)},
        {"wrapped past 1", D3DTEXF_POINT, D3DTEXF_NONE, D3DTADDRESS_WRAP, true, 64, 40,
         d3d_test_rgb(255, 0, 0)},
        {"clamped past 1", D3DTEXF_POINT, D3DTEXF_NONE, D3DTADDRESS_CLAMP, true, 64, 40,
         d3d_test_rgb(0, 255, 0)},
        {"minified, mip levels off: the first level", D3DTEXF_POINT, D3DTEXF_NONE, D3DTADDRESS_WRAP,
         false, 1, 0, d3d_test_rgb(0, 255, 0)},
        {"minified with mip levels: the second level", D3DTEXF_POINT, D3DTEXF_POINT,
         D3DTADDRESS_WRAP, false, 1, 0, d3d_test_rgb(0, 0, 255)},
    };
    for (const auto& row : rows) {
        reset();
        device->setTexture(0, pair);
        stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        device->setTextureStageState(0, D3DTSS_MAGFILTER, row.magnify);
        // Both filters take the row's value. In the linear row, pixel 32 lies at u = 0.508, which
        // is 0.516 of the way from the red texel's centre at 0.25 to the green one's at 0.75,
        // hence (123, 132, 0).
        device->setTextureStageState(0, D3DTSS_MINFILTER, row.magnify);
        device->setTextureStageState(0, D3DTSS_MIPFILTER, row.mip);
        device->setTextureStageState(0, D3DTSS_ADDRESSU, row.address);
        device->setTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                                     row.doubled ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
        device->setTransform(D3DTS_TEXTURE0, &doubleU);
        device->clear(0, nullptr, D3DCLEAR_TARGET, CLEAR, 1.0f, 0);
        device->beginScene();
        d3d_test_screen_quad(device, 0, 0, row.size, row.size, DIFFUSE);
        device->endScene();
        // Row 0 is probed because the one-pixel quad covers no other.
        EXPECT_COLOUR_NEAR(pixel(row.x, 0), row.expected, 2) << row.what;
    }
    device->setTexture(0, nullptr);
    pair->release();
}

TEST_F(GlPixelTest, PixelShaderInPlaceOfTheStages) {
    using T = std::uint32_t;
    // The colour paint: lerp by t0's alpha between t0 and c1, times v0, then
    // mixed toward c0 times t1, plus v1.
    const T tokens[] = {d3d_ps_version(1, 1),
                        d3d_ps_op(D3DSIO_TEX),
                        d3d_ps_dest(D3DSPR_TEXTURE, 0),
                        d3d_ps_op(D3DSIO_TEX),
                        d3d_ps_dest(D3DSPR_TEXTURE, 1),
                        d3d_ps_op(D3DSIO_LRP),
                        d3d_ps_dest(D3DSPR_TEMP, 0),
                        d3d_ps_source(D3DSPR_TEXTURE, 0, D3DSPSM_NONE, D3DSP_REPLICATEALPHA),
                        d3d_ps_source(D3DSPR_TEXTURE, 0),
                        d3d_ps_source(D3DSPR_CONST, 1),
                        d3d_ps_op(D3DSIO_MUL),
                        d3d_ps_dest(D3DSPR_TEMP, 1),
                        d3d_ps_source(D3DSPR_CONST, 0),
                        d3d_ps_source(D3DSPR_TEXTURE, 1),
                        d3d_ps_op(D3DSIO_MUL),
                        d3d_ps_dest(D3DSPR_TEMP, 0),
                        d3d_ps_source(D3DSPR_TEMP, 0),
                        d3d_ps_source(D3DSPR_INPUT, 0),
                        d3d_ps_op(D3DSIO_MAD),
                        d3d_ps_dest(D3DSPR_TEMP, 0),
                        d3d_ps_source(D3DSPR_TEMP, 1, D3DSPSM_COMP),
                        d3d_ps_source(D3DSPR_TEMP, 0),
                        d3d_ps_source(D3DSPR_TEMP, 1),
                        d3d_ps_op(D3DSIO_ADD),
                        d3d_ps_dest(D3DSPR_TEMP, 0),
                        d3d_ps_source(D3DSPR_TEMP, 0),
                        d3d_ps_source(D3DSPR_INPUT, 1),
                        D3DPS_END};
    std::uint32_t handle = 0;
    ASSERT_EQ(device->createPixelShader(tokens, &handle), D3D_OK);
    // Besides clearing earlier stage settings, this binds the textures that the two tex
    // instructions read as t0 and t1.
    reset();
    const float constants[8] = {0.5f, 0.25f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    // The count is in registers of four floats: c0 = (0.5, 0.25, 0, 1) and c1 = (0, 0, 1, 1).
    ASSERT_EQ(device->setPixelShaderConstant(0, constants, 2), D3D_OK);
    ASSERT_EQ(device->setPixelShader(handle), D3D_OK);
    // t0 (192, 96, 32) at alpha 0.5 with c1 blue: (96, 48, 143); times v0
    // 0.5: (48, 24, 72); r1 = c0 t1 = (16, 16, 0); (1 - r1) r0 + r1 = (61,
    // 38, 72); plus v1 (64, 32, 16).
    EXPECT_COLOUR_NEAR(draw(DIFFUSE, SPECULAR), d3d_test_rgb(125, 70, 88), 3);
    // Back on the stages.
    ASSERT_EQ(device->setPixelShader(0), D3D_OK);
    // The default stage result again, so setting and using a shader must leave the stage states
    // and textures as they were.
    EXPECT_COLOUR_NEAR(draw(DIFFUSE, SPECULAR), d3d_test_rgb(96, 48, 16), 2);
}

} // namespace
