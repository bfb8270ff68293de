/*
 * Checks the driver's projection, view and light calls against the device calls they leave in the
 * record log. The projection tests read the last logged matrix back as numbers and compare it with
 * the one glm builds from the same angles and planes, while the view and light tests also ask the
 * driver and the device what they stored. The fixture makes a new device before each test, so no
 * matrix or light carries over from one test to the next.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "tests/render/RenderTestSupport.h"

#include <cmath>
#include <cstring>
#define GLM_FORCE_DEPTH_ZERO_TO_ONE
#include <glm/gtc/matrix_transform.hpp>

namespace {

// The matrix of the last SetTransform of that state in the log.
std::vector<float> logged_matrix(const std::string& state) {
    // The search text ends in the opening bracket, so only matrix lines of this state match.
    // Without such a line the result is empty, which the callers' size checks turn into a failure
    // before anything is indexed.
    std::vector<std::string> lines = rnd_test_log_lines("SetTransform(" + state + ", [");
    std::vector<float> values;
    if (lines.empty()) {
        return values;
    }
    std::string text = lines.back().substr(lines.back().find('[') + 1);
    const char* at = text.c_str();
    char* end = nullptr;
    // strtof skips the blank before a number and leaves end behind its last digit, which is where
    // the next one starts. The loop always adds 16 values, so the result has either 0 or 16.
    for (int n = 0; n < 16; ++n) {
        values.push_back(std::strtof(at, &end));
        at = end;
    }
    return values;
}

// Our row-vector matrix m[r][c] is glm's column-vector one transposed, which
// glm stores column by column: glm[r][c].
void expect_glm(const std::vector<float>& logged, const glm::mat4& oracle) {
    ASSERT_EQ(logged.size(), 16u);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float expected = oracle[r][c];
            // The tolerance is absolute up to 1 and relative above it, as the float error grows
            // with the size of the element.
            EXPECT_NEAR(logged[4 * r + c], expected, 1e-6 * std::max(1.0f, std::fabs(expected)))
                << r << ", " << c;
        }
    }
}

class RenderCameraTest : public RndRecordDriverTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(make()); }
};

TEST_F(RenderCameraTest, PerspectiveTakesTheFarPlaneWithItsMarginAndTheViewportsAspect) {
    // The driver adds 5 percent to the far plane: 1000 becomes 1050. With the near plane at 8,
    // m[10] is 1050 / (8 - 1050) = -1.00768 and m[14] is 8 x 1050 / (8 - 1050) = -8.06142.
    driver->setFarPlane(1000.0f);
    EXPECT_FLOAT_EQ(driver->farPlaneDistance(), 1050.0f);
    // An aspect of 0 asks for the viewport's, 640 / 480; the later call with 1.0 uses its value as
    // given.
    driver->setPerspective(0.955f, 0.0f);
    EXPECT_EQ(driver->aspect(), 1.3333334f);
    std::vector<float> m = logged_matrix("PROJECTION");
    ASSERT_EQ(m.size(), 16u);
    EXPECT_FLOAT_EQ(m[10], -1.0076776f);
    EXPECT_FLOAT_EQ(m[14], -8.06142f);
    expect_glm(m, glm::perspectiveRH_ZO(0.955f, 640.0f / 480.0f, 8.0f, 1050.0f));
    // The driver keeps what it set.
    EXPECT_EQ(driver->getProjectionMatrix()->m[3][2], m[14]);
    EXPECT_NEAR(driver->getLodFactor(), 1.0f / std::sin(0.955f * 3.1415927f / 360.0f), 1e-4);

    // A 45-degree opening, as the host's 90 degrees give.
    driver->setPerspective(90.0f * 0.008726646f, 1.0f);
    m = logged_matrix("PROJECTION");
    EXPECT_FLOAT_EQ(m[5], 2.4142134f);
    expect_glm(m, glm::perspectiveRH_ZO(0.7853982f, 1.0f, 8.0f, 1050.0f));

    driver->setOrtho2x2(0);
    m = logged_matrix("PROJECTION");
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[5], 1.0f);
    EXPECT_EQ(m[10], -1.0f);
    EXPECT_EQ(m[14], 0.0f);
    expect_glm(m, glm::orthoRH_ZO(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f));

    // buildPerspective sets nothing.
    d3d_record_log_clear();
    Matrix4 built;
    driver->buildPerspective(&built, 1.0f, 2.0f, 1.0f, 100.0f);
    EXPECT_TRUE(rnd_test_log_lines("SetTransform(").empty());
    glm::mat4 oracle = glm::perspectiveRH_ZO(1.0f, 2.0f, 1.0f, 100.0f);
    EXPECT_NEAR(built.m[3][2], oracle[3][2], 1e-5);
}

TEST_F(RenderCameraTest, TheInverseViewIsComputedOnceOrTakenAsGiven) {
    // The x axis is scaled by 2 on purpose to the check: a plain transpose would give 2 x 2 = 4 on
    // the diagonal, so only a real inverse, with 0.5 there, passes.
    Matrix4 view = {};
    view.m[0][0] = 2.0f;
    view.m[1][2] = 1.0f;
    view.m[2][1] = -1.0f;
    view.m[3][0] = 5.0f;
    view.m[3][1] = 6.0f;
    view.m[3][3] = 1.0f;
    driver->setViewMatrix(view, nullptr);
    EXPECT_EQ(rnd_test_log_lines("SetTransform(VIEW, ").size(), 1u);
    const Matrix4* inverse = driver->getInverseViewMatrix();
    // view x inverse is the identity.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += view.m[r][k] * inverse->m[k][c];
            }
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-6) << r << ", " << c;
        }
    }
    // Kept until the next view: a changed copy of ours is not looked at.
    Matrix4 first = *inverse;
    EXPECT_EQ(std::memcmp(driver->getInverseViewMatrix(), &first, sizeof(first)), 0);

    // This is no inverse of the view at all, so reading 42 back shows that a given matrix is taken
    // unchecked. The next call passes null, which must drop it and compute 0.5 again.
    Matrix4 given = {};
    given.m[0][0] = 42.0f;
    driver->setViewMatrix(view, &given);
    EXPECT_EQ(driver->getInverseViewMatrix()->m[0][0], 42.0f);
    driver->setViewMatrix(view, nullptr);
    EXPECT_NEAR(driver->getInverseViewMatrix()->m[0][0], 0.5f, 1e-6);
    EXPECT_EQ(std::memcmp(driver->getViewMatrix(), &view, sizeof(view)), 0);
}

TEST_F(RenderCameraTest, LightsPassAsTheyAreAndEnableTakesTheLowByte) {
    // The fields hold different values, so two that were swapped on the way to the device would
    // show in the logged line.
    D3dLight8 light = {};
    light.type = D3DLIGHT_SPOT;
    light.diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
    light.specular = {0.5f, 0.6f, 0.7f, 0.8f};
    light.ambient = {0.9f, 1.0f, 1.1f, 1.2f};
    light.position = {1, 2, 3};
    light.direction = {4, 5, 6};
    light.range = 7;
    light.falloff = 8;
    light.attenuation0 = 9;
    light.attenuation1 = 10;
    light.attenuation2 = 11;
    light.theta = 12;
    light.phi = 13;
    driver->setLight(3, &light);
    // 0x100 is not zero, but its low byte is, so light 3 goes off; 0x101 has the low byte 1 and
    // turns light 4 on.
    driver->enableLight(3, 0x100);
    driver->enableLight(4, 0x101);
    driver->setAmbient(0xFF336699u);
    std::vector<std::string> expected = {
        "SetLight(3, {SPOT, (0.1 0.2 0.3 0.4), (0.5 0.6 0.7 0.8), (0.9 1 1.1 1.2), (1 2 3), "
        "(4 5 6), 7, 8, 9, 10, 11, 12, 13})",
        "LightEnable(3, 0)",
        "LightEnable(4, 1)",
        "SetRenderState(AMBIENT, " + std::to_string(0xFF336699u) + ")",
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);
    D3dLight8 stored = {};
    ASSERT_EQ(driver->device()->getLight(3, &stored), D3D_OK);
    EXPECT_EQ(std::memcmp(&stored, &light, sizeof(light)), 0);
    EXPECT_EQ(driver->ambient(), 0xFF336699u);
}

} // namespace
