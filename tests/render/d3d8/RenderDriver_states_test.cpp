// The driver's render states through the record backend's log: fog, the
// scene's beginning, the sky pass and the blend mirror.
#include "host/d3d8/d3d8_draw_names.h"
#include "host/d3d8/d3d8_record_log.h"
#include "render/d3d8/rnd_device_objects.h"
#include "tests/render/RenderDrawFixtures.h"

#include <algorithm>
#include <cstring>

namespace {

// Render states are passed as 32-bit integers, so a float is logged as its bit pattern in decimal:
// 10.0f is 0x41200000 and appears as 1092616192. The bytes are copied because reading the float
// through an integer pointer would be undefined.
std::string float_state(const char* state, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return std::string("SetRenderState(") + state + ", " + std::to_string(bits) + ")";
}

class DriverStatesTest : public RndRecordDriverTest {
protected:
    // A fatal failure in here keeps the test body from running, so the bodies can use the driver
    // without checking it.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(make()); }
};

TEST_F(DriverStatesTest, FogIsStoredAndSetOnlyWhenEnabled) {
    driver->setFog({0, 10.0f, 20.0f, 0xFF112233u});
    // Relies on make() leaving an empty log, as nothing is cleared before this check.
    EXPECT_TRUE(d3d_record_log_lines().empty());
    RenderDriverFog read = {};
    driver->getFog(&read);
    EXPECT_EQ(read.start, 10.0f);
    EXPECT_EQ(read.colour, 0xFF112233u);
    driver->setFog({1, 10.0f, 20.0f, 0xFF112233u});
    std::vector<std::string> expected = {
        float_state("FOGSTART", 10.0f), float_state("FOGEND", 20.0f),
        "SetRenderState(FOGCOLOR, " + std::to_string(0xFF112233u) + ")",
        "SetRenderState(FOGENABLE, 1)"};
    EXPECT_EQ(d3d_record_log_lines(), expected);
    // The scene's beginning sets the fog again.
    d3d_record_log_clear();
    driver->beginScene();
    std::vector<std::string> scene = rnd_test_scene_begin();
    // The fog calls must follow the fixture's list of opening states, in the same order as when
    // setFog sent them.
    scene.insert(scene.end(), expected.begin(), expected.end());
    EXPECT_EQ(d3d_record_log_lines(), scene);
    driver->endScene();
}

TEST_F(DriverStatesTest, TheSceneBeginsWithTheMirroredStates) {
    // Moves the mirror away from its opening values, so that the reset by beginScene can be seen.
    driver->enableAlphaBlend();
    EXPECT_TRUE(driver->alphaBlending());
    EXPECT_EQ(driver->sourceBlend(), D3DBLEND_SRCALPHA);
    d3d_record_log_clear();
    driver->beginScene();
    EXPECT_EQ(d3d_record_log_lines(), rnd_test_scene_begin());
    EXPECT_FALSE(driver->alphaBlending());
    EXPECT_EQ(driver->sourceBlend(), D3DBLEND_ONE);
    EXPECT_EQ(driver->destinationBlend(), D3DBLEND_ONE);
    // The mirror comes back as it was stored.
    driver->setBlendFactors(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
    d3d_record_log_clear();
    driver->restoreBlendState();
    // With blending off only the switch is written, and the ZERO and SRCCOLOR factors stored just
    // before are not sent.
    EXPECT_EQ(d3d_record_log_lines(),
              std::vector<std::string>{"SetRenderState(ALPHABLENDENABLE, 0)"});
    // Replaces the stored factors with its own pair, which is why the restore below writes 5 and 6
    // and not the two set earlier.
    driver->enableAlphaBlend();
    d3d_record_log_clear();
    driver->restoreBlendState();
    std::vector<std::string> on = {"SetRenderState(ALPHABLENDENABLE, 1)",
                                   "SetRenderState(SRCBLEND, 5)", "SetRenderState(DESTBLEND, 6)"};
    EXPECT_EQ(d3d_record_log_lines(), on);
    d3d_record_log_clear();
    // Turning blending off also turns depth writing back on, so it does more than flip the blend
    // switch.
    driver->disableAlphaBlend();
    std::vector<std::string> off = {"SetRenderState(ALPHABLENDENABLE, 0)",
                                    "SetRenderState(ZWRITEENABLE, 1)"};
    EXPECT_EQ(d3d_record_log_lines(), off);
    driver->endScene();
}

TEST_F(DriverStatesTest, TheSkyPassKeepsTheRotationAtTheFarDepth) {
    // Fog has to be on beforehand, otherwise its switching off and on again around the sky would
    // not be tested.
    driver->setFog({1, 10.0f, 20.0f, 0xFF112233u});
    // A quarter turn plus a move of (3, 4, 5). The move sits in row 3, so clearing that row's
    // first three values leaves the rotation alone.
    Matrix4 view = rnd_test_translation(3, 4, 5);
    view.m[0][0] = 0.0f;
    view.m[0][1] = 1.0f;
    view.m[1][0] = -1.0f;
    view.m[1][1] = 0.0f;
    driver->setViewMatrix(view, nullptr);
    Matrix4 rotation = view;
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    D3dMatrix sky = rnd_d3d_matrix(rotation);
    D3dMatrix stored = rnd_d3d_matrix(view);
    d3d_record_log_clear();
    driver->beginBackground();
    // Equal depth limits of 0.99999 put everything the sky draws at one depth just short of the
    // far end.
    std::vector<std::string> begin = {
        "SetRenderState(ZFUNC, 8)",
        "SetTextureStageState(0, ADDRESSU, 3)",
        "SetTextureStageState(0, COLOROP, 2)",
        "SetRenderState(LIGHTING, 0)",
        "SetTransform(VIEW",
        "SetViewport(0, 0, 640, 480, 0.99999, 0.99999)",
        "SetRenderState(FOGENABLE, 0)",
    };
    std::vector<std::string> lines = d3d_record_log_lines();
    ASSERT_EQ(lines.size(), begin.size());
    // Cuts the line at its first comma, leaving "SetTransform(VIEW". The matrix is compared by
    // value below, which tolerates rounding that a text comparison would not.
    lines[4] = lines[4].substr(0, lines[4].find(','));
    EXPECT_EQ(lines, begin);
    // The view is the rotation alone.
    D3dMatrix set = {};
    driver->device()->getTransform(D3DTS_VIEW, &set);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(set.m[r][c], sky.m[r][c]) << r << ", " << c;
        }
    }
    d3d_record_log_clear();
    driver->endBackground();
    // The pass is undone in reverse, from the viewport back to ZFUNC, with fog last both ways. The
    // view returns with its translation, compared as exact text.
    std::vector<std::string> end = {
        "SetViewport(0, 0, 640, 480, 0, 1)",
        "SetTransform(VIEW, " + d3d_matrix_text(&stored) + ")",
        "SetRenderState(LIGHTING, 1)",
        "SetTextureStageState(0, COLOROP, 4)",
        "SetTextureStageState(0, ADDRESSU, 1)",
        "SetRenderState(ZFUNC, 4)",
        "SetRenderState(FOGENABLE, 1)",
    };
    EXPECT_EQ(d3d_record_log_lines(), end);
}

// Uses a bare driver because this test needs the log of the creation itself.
TEST(DriverCreationStates, StagesBlendAndFogModeAtCreation) {
    rnd_test_use_record();
    RenderDriver driver;
    ASSERT_TRUE(driver.createDevice(640, 480, 16, true));
    std::vector<std::string> lines = d3d_record_log_lines();
    // Looks for a line anywhere in the log, so these checks say nothing about order or repeats.
    auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (int stage = 0; stage < 8; ++stage) {
        std::string s = "SetTextureStageState(" + std::to_string(stage) + ", ";
        EXPECT_TRUE(has(s + "MINFILTER, 2)")) << stage;
        EXPECT_TRUE(has(s + "MIPFILTER, 2)")) << stage;
        EXPECT_TRUE(has(s + "ADDRESSV, 1)")) << stage;
        // 0xBF800000 is the bit pattern of -1.0f, logged in decimal like other float states.
        EXPECT_TRUE(has(s + "MIPMAPLODBIAS, " + std::to_string(0xBF800000u) + ")")) << stage;
    }
    for (const char* line :
         {"SetRenderState(SRCBLEND, 5)", "SetRenderState(DESTBLEND, 6)",
          "SetTextureStageState(0, ALPHAOP, 1)", "SetRenderState(CULLMODE, 2)",
          "SetRenderState(COLORVERTEX, 1)", "SetRenderState(LOCALVIEWER, 1)",
          "SetRenderState(LIGHTING, 1)", "SetRenderState(NORMALIZENORMALS, 0)",
          "SetRenderState(FOGVERTEXMODE, 3)", "SetRenderState(RANGEFOGENABLE, 1)"}) {
        EXPECT_TRUE(has(line)) << line;
    }
    EXPECT_FALSE(has("SetRenderState(DITHERENABLE, 1)"));
}

} // namespace
