/*
 * Checks the debug sphere and debug line by the exact device calls they make. The sphere is a
 * fixed table of white line vertices on the unit sphere: the radius comes from scaling the world
 * matrix and the colour from the ambient light, and both states are put back after the draw. The
 * line carries its colour in its vertices, so lighting goes off around it instead.
 */
#include "host/d3d8/d3d8_record_log.h"
#include "tests/render/RenderDrawFixtures.h"

#include <cmath>

namespace {

class DebugDrawTest : public RndRecordDriverTest {};

TEST_F(DebugDrawTest, TheSphereTableThroughTheAmbientColour) {
    make();
    const RenderLineVertex* sphere = driver->sphereTable();
    ASSERT_NE(sphere, nullptr);
    for (int n = 0; n < RND_SPHERE_VERTICES; ++n) {
        const RenderLineVertex& v = sphere[n];
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f) << n;
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    }
    // The first circle lies at height cos(0.1 pi) about z, each segment
    // spanning 0.08 pi; the second set circles the y axis, the third x.
    const float pi = 3.1415927f;
    // A full circle takes 2 pi / 0.08 pi = 25 segments, or 50 vertices. Each set has 250 vertices,
    // hence five circles, and the three sets make the 375 lines drawn below.
    EXPECT_NEAR(sphere[0].z, std::cos(0.1f * pi), 1e-6f);
    EXPECT_NEAR(std::atan2(sphere[1].y, sphere[1].x), 0.08f * pi, 1e-5f);
    EXPECT_NEAR(sphere[250].y, std::cos(0.1f * pi), 1e-6f);
    EXPECT_NEAR(sphere[500].x, std::cos(0.1f * pi), 1e-6f);

    driver->setAmbient(0xFF202020u);
    driver->setWorldMatrix(rnd_test_translation(1, 2, 3));
    driver->beginScene();
    d3d_record_log_clear();
    // Radius 2 scales the axes only; the position 1 2 3 stays in the last row.
    driver->drawDebugSphere(2.0f, 0xFFFF0000u);
    std::vector<std::string> lines = d3d_record_log_lines();
    std::vector<std::string> expected = {
        "SetTransform(WORLD, [2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1])",
        "SetRenderState(AMBIENT, 4294901760)",
        "SetVertexShader(XYZ|DIFFUSE)",
        "SetTexture(0, null)",
        "DrawPrimitiveUP(LINELIST, 375, 16)",
        "SetRenderState(AMBIENT, 4280295456)",
        "SetTransform(WORLD, [1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1])",
    };
    EXPECT_EQ(lines, expected);
    d3d_record_log_clear();
    driver->drawDebugLine(0, 0, 0, 1, 1, 1, 0xFF00FF00u);
    expected = {"SetRenderState(LIGHTING, 0)", "SetVertexShader(XYZ|DIFFUSE)",
                "SetTexture(0, null)", "DrawPrimitiveUP(LINELIST, 1, 16)",
                "SetRenderState(LIGHTING, 1)"};
    EXPECT_EQ(d3d_record_log_lines(), expected);
    driver->endScene();
}

} // namespace
