/*
 * Checks the drawing of one batch record in two ways. The first test draws through headless GL and
 * reads a pixel back, which proves the colours. The second draws through a recording driver and
 * compares the order of the logged device calls, which proves the state around each pass. Both
 * give the quad a base texture and a light map in a combination that takes two passes.
 */
#include "render/rnd_draw_record.h"

#include "host/d3d8/d3d8_record_log.h"
#include "tests/render/RenderDrawFixtures.h"

#include <algorithm>

namespace {

class DrawRecordGlTest : public RndGlDriverTest {};

TEST_F(DrawRecordGlTest, ATintedQuadWithALightMapInTwoPasses) {
    // An assertion that fails inside start() would leave only start(), so the wrapper is needed to
    // end the test as well.
    ASSERT_NO_FATAL_FAILURE(start());
    // Vertex colour (255, 255, 128); base texel red at half alpha; tint
    // blue; light map (128, 255, 255).
    RndTestQuad quad(1.0f, 0.0f, 0xFFFFFF80u);
    // The alpha of 0x80 is 128/255, about 0.502: the texel's red gives 255 x 0.502 = 128 and the
    // tint's blue 255 x 0.498 = 127.
    std::unique_ptr<DeviceTexture> base = rnd_test_texture(*driver, 1, 1, {0x80FF0000u});
    // The red of 0x80 halves the red left by the first pass, 128 to 64; green and blue are
    // multiplied by one.
    std::unique_ptr<DeviceTexture> lightMap = rnd_test_texture(*driver, 1, 1, {0xFF80FFFFu});
    quad.material.textures[RND_SLOT_BASE] = base.get();
    quad.material.textures[RND_SLOT_LIGHT_MAP] = lightMap.get();
    quad.material.flags = RND_TECH_TINTED | RND_TECH_LIGHT_MAP;
    quad.material.diffuse[2] = 1.0f;
    quad.material.diffuse[3] = 1.0f;
    ASSERT_EQ(driver->materialPassCount(&quad.batch), 2);
    driver->beginScene();
    driver->clear(true, true, 0xFF000000u);
    rnd_draw_record(&quad.batch);
    driver->endScene();
    // Texel over tint by its alpha: (128, 0, 127); times the vertex colour:
    // (128, 0, 64); times the light map: (64, 0, 64).
    EXPECT_RGB_NEAR(pixel(32, 32), 0xFF400040u, 3);
}

class DrawRecordTest : public RndRecordDriverTest {};

TEST_F(DrawRecordTest, BlendMatricesAroundEachPassAndNothingForEmptyRecords) {
    make(rnd_test_caps(1, 1));
    RndTestQuad quad;
    std::unique_ptr<DeviceTexture> texture = rnd_test_texture(*driver, 1, 1, {0xFFFFFFFFu});
    quad.material.textures[RND_SLOT_BASE] = texture.get();
    quad.material.textures[RND_SLOT_LIGHT_MAP] = texture.get();
    quad.material.flags = RND_TECH_MATERIAL_COLOUR | RND_TECH_LIGHT_MAP;
    ASSERT_EQ(driver->materialPassCount(&quad.batch), 2);
    const Matrix4 m0 = rnd_test_translation(1, 0, 0);
    const Matrix4 m1 = rnd_test_translation(2, 0, 0);
    const Matrix4 m2 = rnd_test_translation(3, 0, 0);
    // Runs once with two matrices and once with three. The cast gives both list entries the same
    // pointer type, which the loop's list needs.
    for (const Matrix4* third : {static_cast<const Matrix4*>(nullptr), &m2}) {
        d3d_record_log_clear();
        rnd_draw_record_blended(&quad.batch, m0, m1, third);
        std::vector<std::string> marks;
        for (const std::string& line : d3d_record_log_lines()) {
            // rfind with position 0 matches only at the start of the line.
            if (line.rfind("SetRenderState(VERTEXBLEND", 0) == 0 ||
                line.rfind("DrawIndexedPrimitive", 0) == 0 ||
                line.rfind("SetTransform(WORLD", 0) == 0) {
                // Cutting at the first comma keeps the call and its first argument, so the order
                // is compared but not the matrices or the blend values.
                marks.push_back(line.substr(0, line.find(',')));
            }
        }
        std::vector<std::string> pass = {"SetTransform(WORLD", "SetTransform(WORLD1"};
        if (third != nullptr) {
            pass.push_back("SetTransform(WORLD2");
        }
        // The blend state is set before the draw and again after it, in every pass.
        pass.push_back("SetRenderState(VERTEXBLEND");
        pass.push_back("DrawIndexedPrimitive(TRIANGLELIST");
        pass.push_back("SetRenderState(VERTEXBLEND");
        std::vector<std::string> expected = pass;
        // Two passes repeat the whole sequence, matrices included: 2 x 5 marks without the third
        // matrix, 2 x 6 with it.
        expected.insert(expected.end(), pass.begin(), pass.end());
        EXPECT_EQ(marks, expected);
    }
    // No vertices, no triangles or no vertex buffer: nothing at all.
    DrawBatch noVertices = quad.batch;
    noVertices.vertexCount = 0;
    DrawBatch noTriangles = quad.batch;
    noTriangles.triangleCount = 0;
    DrawBatch noBuffer = quad.batch;
    noBuffer.vertices = nullptr;
    for (DrawBatch* empty : {&noVertices, &noTriangles, &noBuffer}) {
        // The log is emptied first, so any line found afterwards comes from one of the two draws
        // of this record.
        d3d_record_log_clear();
        rnd_draw_record(empty);
        rnd_draw_record_blended(empty, m0, m1, nullptr);
        EXPECT_TRUE(d3d_record_log_lines().empty());
    }
}

} // namespace
