#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_names.h"
#include "platform/sys_message_pump.h"
#include "tests/render/RenderTestSupport.h"

namespace {

TEST(RenderDriverDevice, BothFlagSetsRefusedGiveTheBoxesAndNothingAfter) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    answers.createDeviceOtherwise = D3DERR_NOTAVAILABLE;
    rnd_test_use_record(answers);
    RenderDriver driver;
    d3d_record_log_clear();

    testing::internal::CaptureStderr();
    EXPECT_FALSE(driver.createDevice(640, 480, 16, true));
    std::vector<std::string> boxes = rnd_test_split_lines(testing::internal::GetCapturedStderr());
    std::vector<std::string> expectedBoxes = {"Varnok: D3DERR_NOTAVAILABLE",
                                              "Varnok: Create hw 3d device FAILED"};
    EXPECT_EQ(boxes, expectedBoxes);
    EXPECT_TRUE(driver.failureReported());

    std::vector<std::string> creates = rnd_test_log_lines("CreateDevice(");
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_NE(creates[0].find(", " +
                              d3d_create_flags_text(D3DCREATE_MULTITHREADED |
                                                    D3DCREATE_MIXED_VERTEXPROCESSING) +
                              ", "),
              std::string::npos);
    EXPECT_NE(creates[1].find(", " +
                              d3d_create_flags_text(D3DCREATE_MULTITHREADED |
                                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING) +
                              ", "),
              std::string::npos);
    // After the second refusal only the Direct3D object's release.
    std::vector<std::string> lines = d3d_record_log_lines();
    ASSERT_EQ(lines.back(), "Direct3D8.Release()");
    EXPECT_EQ(lines[lines.size() - 2], creates[1]);

    EXPECT_EQ(driver.device(), nullptr);
    EXPECT_EQ(driver.direct3d(), nullptr);
    EXPECT_EQ(win32_is_window(driver.window()), 0);
    EXPECT_EQ(sys_pump_messages(), 1);
}

TEST(RenderDriverDevice, SilentFailuresShowNothing) {
    static const struct {
        const char* what;
        bool refuseFactory;
        HRESULT desktop;
        bool windowMade;
    } rows[] = {
        {"no Direct3D object", true, D3D_OK, false},
        {"unreadable desktop", false, D3DERR_NOTAVAILABLE, true},
    };
    for (const auto& row : rows) {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.refuseCreate = row.refuseFactory;
        answers.desktopResult = row.desktop;
        rnd_test_use_record(answers);
        RenderDriver driver;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(driver.createDevice(640, 480, 16, true)) << row.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << row.what;
        EXPECT_FALSE(driver.failureReported()) << row.what;
        EXPECT_EQ(win32_is_window(driver.window()), row.windowMade ? 1 : 0) << row.what;
        EXPECT_TRUE(rnd_test_log_lines("CreateDevice(").empty()) << row.what;
        win32_destroy_window(driver.window());
    }
}

TEST(RenderDriverDevice, WindowedDeviceOnTheClientArea) {
    rnd_test_use_record();
    RenderDriver driver;
    ASSERT_TRUE(driver.createDevice(800, 600, 16, true));
    const D3dPresentParameters& p = driver.presentParameters();
    EXPECT_EQ(p.backBufferWidth, 800u);
    EXPECT_EQ(p.backBufferHeight, 600u);
    EXPECT_EQ(p.backBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(p.swapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.windowed, 1);
    EXPECT_EQ(p.deviceWindow, driver.window());
    EXPECT_EQ(driver.bitsPerPixel(), 32);
    EXPECT_EQ(driver.adapter(), 0);
    EXPECT_EQ(driver.viewport().width, 800);
    EXPECT_EQ(driver.viewport().height, 600);
    EXPECT_EQ(driver.device()->behaviourFlags(),
              D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING);
    // The device's viewport is the client area; the default projection takes its shape.
    EXPECT_EQ(rnd_test_log_lines("SetViewport(").back(), "SetViewport(0, 0, 800, 600, 0, 1)");
    EXPECT_FLOAT_EQ(driver.aspect(), 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(driver.fieldOfView(), 0.955f);
}

TEST(RenderDriverDevice, FullScreenDeviceOnTheRequestedSize) {
    rnd_test_use_record();
    RenderDriver driver;
    ASSERT_TRUE(driver.createDevice(1024, 768, 32, false));
    const D3dPresentParameters& p = driver.presentParameters();
    EXPECT_EQ(p.backBufferWidth, 1024u);
    EXPECT_EQ(p.backBufferHeight, 768u);
    EXPECT_EQ(p.backBufferFormat, D3DFMT_A8R8G8B8);
    EXPECT_EQ(p.swapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(p.windowed, 0);
    EXPECT_EQ(p.fullScreenPresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    int width = 0;
    int height = 0;
    driver.getScreenSize(&width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
}

TEST(RenderDriverDevice, CapabilitiesSetTheShaderFlagsAndTheSkinnedUsage) {
    static const struct {
        std::uint32_t vertexShader;
        std::uint32_t pixelShader;
        std::uint32_t blendMatrices;
        bool noVertexShader;
        bool pixelShaders;
        std::uint32_t skinnedUsage;
    } rows[] = {
        {d3d_vs_version(1, 1), d3d_ps_version(1, 1), 4, false, true, 0},
        {d3d_vs_version(1, 0), d3d_ps_version(1, 0), 3, true, false, 0},
        {d3d_vs_version(2, 0), 0, 2, false, false, 0x80000000u},
    };
    for (const auto& row : rows) {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.caps.vertexShaderVersion = row.vertexShader;
        answers.caps.pixelShaderVersion = row.pixelShader;
        answers.caps.maxVertexBlendMatrices = row.blendMatrices;
        rnd_test_use_record(answers);
        RenderDriver driver;
        ASSERT_TRUE(driver.createDevice(640, 480, 16, true));
        EXPECT_EQ(driver.noVertexShader11(), row.noVertexShader);
        EXPECT_EQ(driver.pixelShadersAvailable(), row.pixelShaders);
        EXPECT_EQ(driver.skinnedBufferUsage(), row.skinnedUsage);
    }
}

} // namespace
