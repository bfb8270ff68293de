// The paint shaders on GL: the plain paint program over the base texture,
// the reflection and the specular constant.
#include "render/rnd_draw_record.h"
#include "tests/render/RenderDrawFixtures.h"

namespace {

class PaintShaderTest : public RndGlDriverTest {};

TEST_F(PaintShaderTest, PlainPaintMixesTowardTheReflection) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(driver->paintShader(1), 0u);
    RndTestQuad quad;
    std::unique_ptr<DeviceTexture> grey = rnd_test_texture(*driver, 1, 1, {0xFF808080u});
    std::unique_ptr<DeviceTexture> white = rnd_test_texture(*driver, 1, 1, {0xFFFFFFFFu});
    quad.material.textures[RND_SLOT_BASE] = grey.get();
    quad.material.textures[RND_SLOT_REFLECTION] = white.get();
    quad.material.shader = RND_SHADER_PAINT;
    quad.material.flags = RND_TECH_MATERIAL_COLOUR | RND_TECH_SPECULAR;
    quad.material.specular[0] = quad.material.specular[1] = quad.material.specular[2] = 0.5f;
    quad.material.specularStrength = 1.0f;
    driver->beginScene();
    driver->clear(true, true, 0xFF000000u);
    // Lighting off: v0 is the vertex's white, v1 (no specular colour) black.
    device->setRenderState(D3DRS_LIGHTING, 0);
    rnd_draw_record(&quad.batch);
    driver->endScene();
    // 0.5 x 0.5 + 0.5 = 0.75.
    EXPECT_RGB_NEAR(pixel(32, 32), 0xFFBFBFBFu, 2);
}

} // namespace
