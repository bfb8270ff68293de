// The standard material shader's passes on devices of other stage and
// texture counts, through the record backend's log.
#include "host/d3d8/d3d8_draw_names.h"
#include "host/d3d8/d3d8_record_log.h"
#include "render/d3d8/MaterialPassRun.h"
#include "tests/render/RenderDrawFixtures.h"

#include <algorithm>
#include <cmath>

namespace {

// Compares whole lines, so a state set to another value does not count as a match.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class StandardShaderTest : public RndRecordDriverTest {
protected:
    // The lines logged by beginning pass p of the batch.
    std::vector<std::string> begin(DrawBatch& batch, int pass) {
        // The lines are copied before the pass is ended; otherwise the states that endMaterialPass
        // puts back would mix with those of the beginning.
        d3d_record_log_clear();
        driver->beginMaterialPass(pass, &batch);
        std::vector<std::string> lines = d3d_record_log_lines();
        driver->endMaterialPass(pass, &batch);
        return lines;
    }

    // Fills every slot, so the flags and the device caps decide the passes, not a missing texture.
    // The material holds raw pointers into made: a second call replaces the textures, and a
    // material filled earlier must not be drawn after it.
    void textures(MaterialState& m) {
        for (int n = 0; n < RND_SLOT_COUNT; ++n) {
            made[n] = rnd_test_texture(*driver, 1, 1, {0xFFFFFFFFu});
            m.textures[n] = made[n].get();
        }
    }

    std::unique_ptr<DeviceTexture> made[RND_SLOT_COUNT];
};

TEST_F(StandardShaderTest, PassCountsOnDevicesOfOtherStageCounts) {
    // Several rows differ in one value to show where a pass splits. The light map over a second
    // texture needs two passes with 2 stages and one with 4; under fog it needs two with 2
    // textures and one with 3. The gloss map costs its extra pass only when the highlight flag 0x2
    // is set too.
    const struct {
        const char* what;
        std::uint32_t flags;
        std::uint32_t stages;
        std::uint32_t textures;
        bool fog;
        int passes;
    } rows[] = {
        {"plain textured", 0x1, 8, 8, false, 1},
        {"plain with a light map", 0x1 | 0x800, 8, 8, false, 1},
        {"second by alpha with a light map, 2 stages", 0x80 | 0x800, 2, 2, false, 2},
        {"second by alpha with a light map, 4 stages", 0x80 | 0x800, 4, 4, false, 1},
        {"a light map, fog on, 2 textures", 0x1 | 0x800, 8, 2, true, 2},
        {"a light map, fog on, 3 textures", 0x1 | 0x800, 8, 3, true, 1},
        {"tinted with a light map", 0x400 | 0x800, 8, 8, false, 2},
        {"a gloss map on one stage", 0x1 | 0x2 | 0x100, 1, 1, false, 2},
        {"a gloss map without highlights", 0x1 | 0x100, 1, 1, false, 1},
        {"a chrome pass", 0x1 | 0x8, 8, 8, false, 2},
        {"the environment on two stages", 0x10 | 0x4, 2, 2, false, 2},
        {"light map, then gloss and environment", 0x1 | 0x2 | 0x800 | 0x100 | 0x4, 8, 8, false, 2},
    };
    for (const auto& row : rows) {
        make(rnd_test_caps(row.stages, row.textures));
        driver->setFog({static_cast<std::uint8_t>(row.fog ? 1 : 0), 10.0f, 100.0f, 0xFF808080u});
        RndTestQuad quad;
        textures(quad.material);
        quad.material.flags = row.flags;
        // A non-black specular colour, so that rows with the highlight flag have highlights to
        // draw.
        quad.material.specular[0] = 0.5f;
        EXPECT_EQ(driver->materialPassCount(&quad.batch), row.passes) << row.what;
        // The textures go before the next row calls make again.
        for (auto& t : made) {
            t.reset();
        }
    }
}

TEST_F(StandardShaderTest, TheLightMapMultipliesTheFrameInAPassOfItsOwn) {
    make(rnd_test_caps(2, 2));
    RndTestQuad quad;
    textures(quad.material);
    // The highlight flag and a specular colour are both set, so the missing SPECULARENABLE below
    // comes from the light map and not from a material without highlights.
    quad.material.flags = 0x80 | 0x800 | 0x2;
    quad.material.specular[0] = 0.5f;
    ASSERT_EQ(driver->materialPassCount(&quad.batch), 2);
    std::vector<std::string> first = begin(quad.batch, 0);
    // Specular light is dropped under a light map.
    EXPECT_FALSE(has(first, "SetRenderState(SPECULARENABLE, 1)"));
    // 13 is D3DTOP_BLENDTEXTUREALPHA: the second texture is mixed over the base by its own alpha.
    EXPECT_TRUE(has(first, "SetTextureStageState(1, COLOROP, 13)"));
    std::vector<std::string> second = begin(quad.batch, 1);
    EXPECT_TRUE(has(second, "SetRenderState(ALPHABLENDENABLE, 1)"));
    // Source factor ZERO (1) and destination factor SRCCOLOR (3) give frame x source, so the light
    // map darkens what the first pass drew.
    EXPECT_TRUE(has(second, "SetRenderState(SRCBLEND, 1)"));
    EXPECT_TRUE(has(second, "SetRenderState(DESTBLEND, 3)"));
    // Argument 3 is the texture factor, set to opaque white below, which is neutral in a product.
    // Coordinate index 1 takes the second UV set.
    EXPECT_TRUE(has(second, "SetTextureStageState(0, COLORARG2, 3)"));
    EXPECT_TRUE(has(second, "SetTextureStageState(0, TEXCOORDINDEX, 1)"));
    EXPECT_TRUE(has(second, "SetRenderState(TEXTUREFACTOR, 4294967295)"));
    // Without fog the fog colour is left alone.
    EXPECT_FALSE(std::any_of(second.begin(), second.end(), [](const std::string& line) {
        return line.rfind("SetRenderState(FOGCOLOR", 0) == 0;
    }));

    // Fog on with two simultaneous textures: a pass of its own in white fog,
    // and the fog colour back at its end.
    make(rnd_test_caps(8, 2));
    driver->setFog({1, 10.0f, 100.0f, 0xFF808080u});
    RndTestQuad fogged;
    textures(fogged.material);
    fogged.material.flags = 0x1 | 0x800;
    ASSERT_EQ(driver->materialPassCount(&fogged.batch), 2);
    // The pass multiplies, so fog must fade its source to white: frame x 1 leaves the already
    // fogged base as it is. Grey fog would darken it a second time.
    EXPECT_TRUE(has(begin(fogged.batch, 1), "SetRenderState(FOGCOLOR, 4294967295)"));
    // begin has already ended the pass once; it is ended again on an empty log to see the lines of
    // the end alone. 4286611584 is 0xFF808080, the colour given to setFog.
    d3d_record_log_clear();
    driver->endMaterialPass(1, &fogged.batch);
    EXPECT_TRUE(has(d3d_record_log_lines(), "SetRenderState(FOGCOLOR, 4286611584)"));
}

TEST_F(StandardShaderTest, GlossAndEnvironmentAddTheirPasses) {
    make(rnd_test_caps(1, 1));
    RndTestQuad quad;
    textures(quad.material);
    quad.material.flags = 0x1 | 0x2 | 0x100;
    quad.material.specular[0] = 0.5f;
    ASSERT_EQ(driver->materialPassCount(&quad.batch), 2);
    std::vector<std::string> gloss = begin(quad.batch, 1);
    // ONE and ONE add the gloss to the frame. Colour argument 4 is the interpolated specular
    // light, which the gloss map can then weight.
    EXPECT_TRUE(has(gloss, "SetRenderState(SRCBLEND, 2)"));
    EXPECT_TRUE(has(gloss, "SetRenderState(DESTBLEND, 2)"));
    EXPECT_TRUE(has(gloss, "SetRenderState(SPECULARENABLE, 1)"));
    EXPECT_TRUE(has(gloss, "SetTextureStageState(0, COLORARG2, 4)"));
    // Inside the base's pass the gloss adds to the base's colours.
    make();
    RndTestQuad inside;
    textures(inside.material);
    inside.material.flags = 0x1 | 0x2 | 0x100;
    inside.material.diffuse[0] = 0.5f;
    inside.material.diffuse[1] = 0.25f;
    inside.material.diffuse[3] = 1.0f;
    inside.material.specular[0] = 0.5f;
    inside.material.specularStrength = 1.0f;
    ASSERT_EQ(driver->materialPassCount(&inside.batch), 1);
    std::vector<std::string> added = begin(inside.batch, 0);
    // The groups are diffuse, ambient, specular, emissive and power. Diffuse is repeated as
    // ambient, and specular red is 0.5 at a strength of 1.
    EXPECT_TRUE(
        has(added, "SetMaterial({(0.5 0.25 0 1), (0.5 0.25 0 1), (0.5 0 0 1), (0 0 0 0), 0})"));
    // 25 is D3DTOP_MULTIPLYADD, which adds a product of two arguments to a third, so one stage can
    // add the gloss without a blend pass.
    EXPECT_TRUE(has(added, "SetTextureStageState(1, COLOROP, 25)"));

    // The environment: the factor is the specular colour scaled to 160, the
    // sphere map scrolls with the heading.
    make();
    const float yaw = 0.6f;
    // A turn about the vertical axis by 0.6 radians, with no pitch or roll, so the heading is
    // known.
    Matrix4 view = rnd_test_identity();
    view.m[0][0] = std::cos(yaw);
    view.m[0][2] = -std::sin(yaw);
    view.m[2][0] = std::sin(yaw);
    view.m[2][2] = std::cos(yaw);
    driver->setViewMatrix(view, nullptr);
    RndTestQuad shiny;
    textures(shiny.material);
    shiny.material.flags = 0x1 | 0x4;
    shiny.material.specular[0] = 0.5f;
    shiny.material.specular[1] = 0.25f;
    shiny.material.specular[2] = 1.0f;
    ASSERT_EQ(driver->materialPassCount(&shiny.batch), 1);
    std::vector<std::string> lines = begin(shiny.batch, 0);
    // 0.5 x 160 = 80 (0x50), 0.25 x 160 = 40 (0x28) and 1 x 160 = 160 (0xA0), under an opaque
    // alpha.
    EXPECT_TRUE(has(lines, "SetRenderState(TEXTUREFACTOR, " + std::to_string(0xFF5028A0u) + ")"));
    EXPECT_TRUE(has(lines, "SetTextureStageState(1, COLOROP, 25)"));
    // 196608 is 0x30000, the generated camera-space reflection vector, so the environment needs no
    // UV set of the mesh.
    EXPECT_TRUE(has(lines, "SetTextureStageState(1, TEXCOORDINDEX, 196608)"));
    D3dMatrix sphere = {};
    // The halves scale the reflection vector. The offset is the heading as a part of pi:
    // atan2(-sin 0.6, cos 0.6) is -0.6, so it comes to about 0.191. The matrices are compared as
    // text without tolerance, hence the values are taken from the view matrix itself.
    sphere.m[0][0] = sphere.m[1][1] = sphere.m[2][2] = sphere.m[3][3] = 0.5f;
    sphere.m[3][0] = -std::atan2(view.m[0][2], view.m[2][2]) / 3.1415927f;
    EXPECT_TRUE(has(lines, "SetTransform(TEXTURE1, " + d3d_matrix_text(&sphere) + ")"));
}

TEST_F(StandardShaderTest, BeginAndEndLeaveTheStagesAtRest) {
    make();
    RndTestQuad quad;
    textures(quad.material);
    quad.material.flags = 0x1 | 0x20 | 0x2 | 0x200;
    quad.material.diffuse[3] = 0.5f;
    quad.material.specular[0] = 0.5f;
    quad.material.specularStrength = 1.0f;
    d3d_record_log_clear();
    driver->beginMaterialPass(0, &quad.batch);
    std::vector<std::string> lines = d3d_record_log_lines();
    // 3 is D3DTOP_SELECTARG2, and the end puts back 2, SELECTARG1. Material source 0 takes diffuse
    // from the material, here with its alpha of 0.5, and 1 takes it from the vertex colour.
    EXPECT_TRUE(has(lines, "SetTextureStageState(0, ALPHAOP, 3)"));
    EXPECT_TRUE(has(lines, "SetRenderState(SPECULARENABLE, 1)"));
    EXPECT_TRUE(has(lines, "SetRenderState(DIFFUSEMATERIALSOURCE, 0)"));
    d3d_record_log_clear();
    driver->endMaterialPass(0, &quad.batch);
    lines = d3d_record_log_lines();
    EXPECT_TRUE(has(lines, "SetRenderState(SPECULARENABLE, 0)"));
    EXPECT_TRUE(has(lines, "SetTextureStageState(0, ALPHAOP, 2)"));
    EXPECT_TRUE(has(lines, "SetRenderState(DIFFUSEMATERIALSOURCE, 1)"));
    // The end also sets a white material without specular, so this material's colours do not reach
    // whatever is drawn next.
    EXPECT_TRUE(has(lines, "SetMaterial({(1 1 1 1), (1 1 1 1), (0 0 0 0), (0 0 0 0), 0})"));
}

} // namespace
