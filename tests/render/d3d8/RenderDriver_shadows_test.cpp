// Shadow maps: the texture, the projection's set-up, and on GL a caster's
// map darkening the receivers below the light.
#include "host/d3d8/d3d8_record_log.h"
#include "render/rnd_draw_record.h"
#include "tests/render/RenderDrawFixtures.h"

#include <algorithm>

namespace {

class ShadowTest : public RndRecordDriverTest {};

TEST_F(ShadowTest, TheShadowTextureAndItsRefusal) {
    make();
    d3d_record_log_clear();
    DeviceTexture* texture = driver->createShadowTexture(512);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->d3dTexture, nullptr);
    EXPECT_EQ(
        d3d_record_log_lines(),
        std::vector<std::string>{"CreateTexture(512, 512, 1, RENDERTARGET, A8R8G8B8, DEFAULT)"});

    D3dRecordAnswers answers = d3d_record_default_answers();
    // The step texture of creation is the first texture.
    answers.createTextureResults = {D3D_OK, D3DERR_OUTOFVIDEOMEMORY};
    make(answers);
    testing::internal::CaptureStderr();
    DeviceTexture* refused = driver->createShadowTexture(512);
    std::vector<std::string> boxes = rnd_test_split_lines(testing::internal::GetCapturedStderr());
    std::vector<std::string> expected = {"Varnok: D3DERR_OUTOFVIDEOMEMORY",
                                         "Varnok: create shadow texture"};
    EXPECT_EQ(boxes, expected);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->d3dTexture, nullptr);
    EXPECT_EQ(driver->device(), nullptr);
}

TEST_F(ShadowTest, EveryShadowTextureGoesWithTheDevice) {
    make();
    // The render system keeps two and uses them in turn; both are freed with
    // the device, whichever was last used (a leak shows in the sanitizer tree).
    DeviceTexture* first = driver->createShadowTexture(64);
    driver->createShadowTexture(64);
    driver->setupShadowProjection(first, 0, -1, 0, 0, 0, 0, 1.0f);
    driver->releaseAll();
    EXPECT_EQ(driver->getShadowTexture(), nullptr);
}

TEST_F(ShadowTest, NoExtentStoresTheTextureAndKeepsTheProjection) {
    make();
    DeviceTexture* texture = driver->createShadowTexture(64);
    driver->setViewMatrix(rnd_test_identity(), nullptr);
    driver->setupShadowProjection(texture, 0, -1, 0, 1, 2, 3, 10.0f);
    const Matrix4 view = driver->shadowView();
    const Matrix4 transform = driver->shadowTextureMatrix();
    // Light straight down: x level along x, the view's z down.
    EXPECT_FLOAT_EQ(view.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(view.m[1][2], -1.0f);
    d3d_record_log_clear();
    driver->setupShadowProjection(texture, 1, 0, 0, 4, 5, 6, 0.0f);
    EXPECT_TRUE(d3d_record_log_lines().empty());
    EXPECT_EQ(driver->getShadowTexture(), texture);
    EXPECT_EQ(driver->shadowExtent(), 0.0f);
    EXPECT_EQ(driver->shadowLightPosition()[1], 5.0f);
    EXPECT_EQ(std::memcmp(&driver->shadowView(), &view, sizeof(view)), 0);
    EXPECT_EQ(std::memcmp(&driver->shadowTextureMatrix(), &transform, sizeof(transform)), 0);
    d3d_record_log_clear();
    driver->beginShadowRender();
    std::vector<std::string> lines = d3d_record_log_lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.rfind("SetTransform(PROJECTION", 0) == 0; }),
              0);
    driver->endShadowRender();
}

class ShadowGlTest : public RndGlDriverTest {
protected:
    // A level quad at height y over x0..x1 and z -2..2, facing up.
    static std::vector<RndTestQuadVertex> level(float x0, float x1, float y) {
        return {{x0, y, -2, 0, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 0},
                {x1, y, -2, 0, 1, 0, 0xFFFFFFFFu, 1, 0, 1, 0},
                {x0, y, 2, 0, 1, 0, 0xFFFFFFFFu, 0, 1, 0, 1},
                {x1, y, 2, 0, 1, 0, 0xFFFFFFFFu, 1, 1, 1, 1}};
    }
};

TEST_F(ShadowGlTest, ACasterDarkensTheReceiversBelowTheLightOnly) {
    ASSERT_NO_FATAL_FAILURE(start(64, 4.0f));
    // The camera 20 above the origin looking down, x right, -z up the screen.
    Matrix4 view = rnd_test_identity();
    view.m[1][1] = 0.0f;
    view.m[1][2] = 1.0f;
    view.m[2][1] = -1.0f;
    view.m[2][2] = 0.0f;
    view.m[3][2] = -20.0f;
    driver->setViewMatrix(view, nullptr);
    Matrix4 projection = rnd_test_identity();
    projection.m[0][0] = projection.m[1][1] = 0.25f;
    projection.m[2][2] = -1.0f / 40.0f;
    projection.m[3][2] = 0.0f;
    driver->setProjectionMatrix(projection);
    D3dLight8 sun = {};
    sun.type = D3DLIGHT_DIRECTIONAL;
    sun.diffuse = {1, 1, 1, 1};
    sun.direction = {0, -1, 0};
    driver->setLight(0, &sun);
    driver->enableLight(0, 1);

    // The caster: a level square of half-width 1, 5 below the light at 10.
    std::unique_ptr<VertexBuffer> casterVertices = rnd_test_vertices(
        std::vector<RndTestQuadVertex>{{-1, 0, -1, 0, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 0},
                                       {1, 0, -1, 0, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 0},
                                       {-1, 0, 1, 0, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 0},
                                       {1, 0, 1, 0, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 0}},
        RND_TEST_QUAD_FVF);
    std::unique_ptr<IndexBuffer> indices = rnd_test_indices({0, 2, 1, 1, 2, 3});
    DrawBatch caster;
    caster.vertices = casterVertices.get();
    caster.indices = indices.get();
    caster.vertexCount = 4;
    caster.triangleCount = 2;
    DeviceTexture* map = driver->createShadowTexture(64);
    driver->setupShadowProjection(map, 0, -1, 0, 0, 10, 0, 4.0f);
    driver->beginScene();
    device->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    driver->beginShadowRender();
    driver->drawShadowCaster(&caster, 0, -5, 0, 1);
    driver->endShadowRender();

    // Receivers: the ground left of 0, a roof at 12 (above the light) right.
    driver->clear(true, true, 0xFFFFFFFFu);
    device->setRenderState(D3DRS_LIGHTING, 1);
    // The caster's placement stays on the device until the next world matrix.
    driver->setWorldMatrix(rnd_test_identity());
    MaterialState receiver;
    receiver.shader = RND_SHADER_SHADOW_RECEIVER;
    for (const auto& quad : {level(-4, 0, 0), level(0, 4, 12)}) {
        std::unique_ptr<VertexBuffer> vertices = rnd_test_vertices(quad, RND_TEST_QUAD_FVF);
        DrawBatch batch = caster;
        batch.vertices = vertices.get();
        batch.material = &receiver;
        rnd_draw_record(&batch);
    }
    driver->endScene();
    // Under the caster on the ground: the frame times 1 minus the receiver's
    // colour (0.76, 0.84, 0.87).
    EXPECT_RGB_NEAR(pixel(28, 32), 0xFF3D2921u, 3);
    // Beside the caster, and on the roof above the light: untouched.
    EXPECT_RGB_NEAR(pixel(8, 32), 0xFFFFFFFFu, 1);
    EXPECT_RGB_NEAR(pixel(36, 32), 0xFFFFFFFFu, 1);
}

} // namespace
