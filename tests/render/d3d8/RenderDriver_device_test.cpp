/*
 * Checks how the driver creates its device and lets it go again, by the calls left in the record
 * log. A set of prepared answers decides what Direct3D reports, such as a refused device, an
 * unreadable desktop or lower capabilities, and must be installed before createDevice runs. The
 * tests then compare the driver's state, the error text on stderr and the logged calls. Objects in
 * the log are numbered by kind as they are made, so the creation and release tests depend on the
 * exact order of creation.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_names.h"
#include "platform/sys_message_pump.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/IndexBuffer.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>

namespace {

// createDevice tries mixed vertex processing first and falls back to software processing. With
// both refused it reports twice on stderr, sets failureReported, and leaves no device, no Direct3D
// object and no window behind.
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
    // The commas around the flags make the whole argument match, not just a part of a longer flag
    // list.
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

// The two rows show the order of the early steps: the Direct3D object comes before the window, and
// the desktop mode is read after it. Either failure returns false before any CreateDevice call,
// and unlike a refused device it leaves failureReported unset.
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
        // In the second row the window is still open after the failure, so it is closed here
        // before the next test starts.
        win32_destroy_window(driver.window());
    }
}

// The 16 bits asked for have no effect in a window: the back buffer has the format X8R8G8B8 and
// bitsPerPixel says 32. The flags show that the first try, with mixed processing, was accepted.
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

// Full screen differs from the window in three settings: a format with alpha for 32 bits, flipping
// instead of discarding, and presenting at once without waiting for the vertical retrace.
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

// Both shader checks ask for at least version 1.1: 1.0 fails, while vertex shader 2.0 passes even
// with no pixel shaders. Three blend matrices are still enough for a skinned usage of 0; two are
// not.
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

namespace {

// The log from the capability query on: what creation makes after it.
std::vector<std::string> lines_after(const std::string& marker) {
    std::vector<std::string> lines = d3d_record_log_lines();
    auto at = std::find(lines.begin(), lines.end(), marker);
    // Leaves out the marker itself. If it was never logged the result is empty, so a comparison
    // with expected lines fails instead of passing by accident.
    return at == lines.end() ? std::vector<std::string>()
                             : std::vector<std::string>(at + 1, lines.end());
}

// The sizes follow from the vertex formats. The index buffer is 6144 indices of 2 bytes. The two
// smaller vertex buffers hold 1024 vertices of 28 bytes, and the large one 4096 of 56 bytes, as
// many as 1024 quads need.
TEST(RenderDriverDevice, CreationMakesTheDeviceObjectsAndTheWhiteMaterial) {
    rnd_test_use_record();
    RenderDriver driver;
    ASSERT_TRUE(driver.createDevice(640, 480, 16, true));
    std::vector<std::string> expected = {
        "SetRenderState(FOGVERTEXMODE, 3)",
        "SetRenderState(RANGEFOGENABLE, 1)",
        "CreateIndexBuffer(12288, 0, INDEX16, MANAGED)",
        "IndexBuffer#1.Lock(0, 0, 0)",
        "IndexBuffer#1.Unlock()",
        "CreateVertexBuffer(28672, WRITEONLY|DYNAMIC, XYZRHW|DIFFUSE|TEX1, DEFAULT)",
        "CreateVertexBuffer(28672, WRITEONLY|DYNAMIC, XYZRHW|DIFFUSE|TEX1, DEFAULT)",
        "CreateVertexBuffer(229376, WRITEONLY|DYNAMIC, XYZ|NORMAL|DIFFUSE|SPECULAR|TEX3, DEFAULT)",
        "CreateDepthStencilSurface(256, 256, D24X8, NONE)",
        "CreateTexture(256, 1, 1, 0, A8R8G8B8, MANAGED)",
        "Texture#1.Level0.LockRect(null, 0)",
        "Texture#1.Level0.UnlockRect()",
        "CreatePixelShader(8 instructions) = 1",
        "CreatePixelShader(6 instructions) = 2",
        "CreatePixelShader(7 instructions) = 3",
        "SetMaterial({(1 1 1 1), (1 1 1 1), (0 0 0 0), (0 0 0 0), 0})",
        "SetRenderState(AMBIENT, 0)",
        "SetRenderState(AMBIENTMATERIALSOURCE, 1)",
        "SetRenderState(SPECULARENABLE, 0)",
        "SetRenderState(SPECULARMATERIALSOURCE, 0)",
        "SetRenderState(EMISSIVEMATERIALSOURCE, 0)",
    };
    EXPECT_EQ(lines_after("GetDeviceCaps()"), expected);

    // Quad q: (4q, 4q+1, 4q+3) and (4q, 4q+3, 4q+2), for 1024 quads.
    ASSERT_NE(driver.quadIndices(), nullptr);
    EXPECT_EQ(driver.quadIndices()->indexCount, 6144);
    void* data = nullptr;
    ASSERT_TRUE(driver.quadIndices()->lock(0, 0, &data, D3DLOCK_READONLY));
    const auto* indices = static_cast<const std::uint16_t*>(data);
    // Samples both ends and the middle. Quad 1 reads 4, 5, 7, 4, 7, 6, and quad 1023 ends at
    // vertex 4095, which still fits a 16-bit index.
    for (int q : {0, 1, 511, 1023}) {
        const std::uint16_t quad[6] = {
            static_cast<std::uint16_t>(4 * q),     static_cast<std::uint16_t>(4 * q + 1),
            static_cast<std::uint16_t>(4 * q + 3), static_cast<std::uint16_t>(4 * q),
            static_cast<std::uint16_t>(4 * q + 3), static_cast<std::uint16_t>(4 * q + 2)};
        for (int n = 0; n < 6; ++n) {
            EXPECT_EQ(indices[6 * q + n], quad[n]) << "quad " << q;
        }
    }
    driver.quadIndices()->unlock();
    // The step texture: white to texel 127, transparent black from 128.
    D3dLockedRect locked = {};
    // The texels are read from the Direct3D texture itself, and the lock has to be given back
    // before the driver releases it.
    Direct3DTexture8* step = driver.stepTexture()->d3dTexture;
    ASSERT_EQ(step->lockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* texels = static_cast<const std::uint32_t*>(locked.bits);
    EXPECT_EQ(texels[0], 0xFFFFFFFFu);
    EXPECT_EQ(texels[127], 0xFFFFFFFFu);
    EXPECT_EQ(texels[128], 0u);
    EXPECT_EQ(texels[255], 0u);
    step->unlockRect(0);
    EXPECT_EQ(driver.renderDepthSurface()->format(), D3DFMT_D24X8);
}

// The order is not simply creation reversed: the index buffer goes between the first two vertex
// buffers. All eight texture stages are emptied before the device is released, since a bound
// texture holds a reference, and the Direct3D object goes last.
TEST(RenderDriverDevice, ReleaseAllGoesInItsOrderOnceOnly) {
    rnd_test_use_record();
    RenderDriver driver;
    ASSERT_TRUE(driver.createDevice(640, 480, 16, true));
    d3d_record_log_clear();
    driver.releaseAll();
    std::vector<std::string> expected = {
        "VertexBuffer#1.Release()", "IndexBuffer#1.Release()", "VertexBuffer#2.Release()",
        "Surface#3.Release()",      "Texture#1.Release()",     "VertexBuffer#3.Release()",
    };
    // The stages follow the driver's own objects in the expected list, one line for each from 0 to
    // 7.
    for (int stage = 0; stage < 8; ++stage) {
        expected.push_back("SetTexture(" + std::to_string(stage) + ", null)");
    }
    expected.push_back("Release()");
    expected.push_back("Direct3D8.Release()");
    EXPECT_EQ(d3d_record_log_lines(), expected);
    EXPECT_EQ(driver.quadIndices(), nullptr);
    EXPECT_EQ(driver.stepTexture(), nullptr);
    d3d_record_log_clear();
    // The first call set the pointers to null, so a second one finds nothing to release and must
    // not log a single line.
    driver.releaseAll();
    EXPECT_TRUE(d3d_record_log_lines().empty());
}

} // namespace
