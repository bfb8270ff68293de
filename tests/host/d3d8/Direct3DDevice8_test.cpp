/*
 * Tests the device's frame cycle twice: on a GL device, where results are read back as pixels, and
 * on a record device, where they are read from the log. The GL tests set a viewport, clear,
 * present and read the back buffer, or reset the device and look at what changed. Refused calls
 * are followed by a look at the state they must have left alone. The record tests check the
 * wording of the log and steer the answers of present and reset, which a real device would not
 * fail on demand.
 */
#include "host/d3d8/Direct3DDevice8.h"

#include "host/d3d8/D3dRecordAnswers.h"
#include "host/d3d8/d3d8_record_log.h"
#include "tests/host/d3d8/D3dTestDevice.h"

#include <gtest/gtest.h>

namespace {

// A GL device on a 640 x 480 window, headless.
class GlDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        window = d3d_test_window(640, 480);
        ASSERT_NE(window, 0u);
        ASSERT_NO_FATAL_FAILURE(d3d_test_create_device(window, &direct3d, &device));
        ASSERT_NE(device, nullptr);
        // The device goes on without this reference. The pointer is not cleared, so tests of this
        // fixture must not use direct3d.
        direct3d->release();
    }
    void TearDown() override {
        if (device != nullptr) {
            device->release();
        }
    }

    // Uses EXPECT since the ASSERT macros of GoogleTest work only in functions that return void.
    // On failure the caller gets the frame as it stands.
    D3dFrame frame() {
        D3dFrame read;
        EXPECT_EQ(device->readBackBuffer(&read), D3D_OK);
        return read;
    }

    Win32Window window = 0;
    Direct3D8* direct3d = nullptr;
    Direct3DDevice8* device = nullptr;
};

TEST_F(GlDeviceTest, ClearCoversOnlyTheViewportRowsFromTheTop) {
    const D3dPresentParameters& p = device->presentParameters();
    EXPECT_EQ(p.backBufferWidth, 640u);
    EXPECT_EQ(p.backBufferHeight, 480u);
    EXPECT_EQ(p.backBufferFormat, D3DFMT_X8R8G8B8);
    ASSERT_EQ(
        device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 0.99999f, 0),
        D3D_OK);
    // Covers x from 320 to 639 and y from 240 to 479, the lower right quarter counted from the
    // top. GL counts rows from the bottom, so a missing conversion would paint the upper right
    // quarter instead.
    D3dViewport8 quarter = {320, 240, 320, 240, 0.0f, 1.0f};
    ASSERT_EQ(device->setViewport(&quarter), D3D_OK);
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // The pixels are read after present, so the back buffer has to keep its contents when shown.
    ASSERT_EQ(device->present(nullptr, nullptr, 0, nullptr), D3D_OK);

    D3dFrame read = frame();
    ASSERT_EQ(read.width, 640u);
    ASSERT_EQ(read.height, 480u);
    // The points sit on both sides of each edge: (320, 240) is the first red pixel, while (319,
    // 240) and (320, 239) are one step outside. (400, 100) would be red if the rows were flipped.
    static const struct {
        std::uint32_t x, y, colour;
    } points[] = {
        {400, 300, 0xFFFF0000}, {320, 240, 0xFFFF0000}, {639, 479, 0xFFFF0000},
        {400, 100, 0xFF0000FF}, {100, 300, 0xFF0000FF}, {319, 240, 0xFF0000FF},
        {320, 239, 0xFF0000FF}, {0, 0, 0xFF0000FF},
    };
    for (const auto& point : points) {
        EXPECT_EQ(read.at(point.x, point.y), point.colour) << point.x << ", " << point.y;
    }
}

TEST_F(GlDeviceTest, ClearRectanglesAreCutToTheViewport) {
    device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    D3dViewport8 left = {0, 0, 100, 100, 0.0f, 1.0f};
    ASSERT_EQ(device->setViewport(&left), D3D_OK);
    // The first rectangle is cut at the viewport's edge and clears 50 to 99 both ways. Right and
    // bottom are exclusive, so 99 is the last pixel and 100 keeps the black of the first clear.
    D3dRect rects[] = {{50, 50, 200, 200}, {300, 300, 400, 400}};
    ASSERT_EQ(device->clear(2, rects, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    D3dFrame read = frame();
    EXPECT_EQ(read.at(75, 75), 0xFF00FF00u);
    EXPECT_EQ(read.at(99, 99), 0xFF00FF00u);
    EXPECT_EQ(read.at(100, 100), 0xFF000000u); // outside the viewport
    EXPECT_EQ(read.at(49, 75), 0xFF000000u);
    EXPECT_EQ(read.at(350, 350), 0xFF000000u); // wholly outside: nothing
}

TEST_F(GlDeviceTest, ResetRemakesTheBackBufferAtANewSize) {
    // A copy, because presentParameters() returns a reference to the device's own values. Changing
    // the copy has no effect until reset accepts it.
    D3dPresentParameters p = device->presentParameters();
    p.backBufferWidth = 320;
    p.backBufferHeight = 200;
    ASSERT_EQ(device->reset(&p), D3D_OK);
    EXPECT_EQ(device->presentParameters().backBufferWidth, 320u);
    // Reset also sets the viewport to the whole of the new back buffer; the test sets none itself.
    D3dViewport8 viewport{};
    device->getViewport(&viewport);
    EXPECT_EQ(viewport.width, 320u);
    EXPECT_EQ(viewport.height, 200u);
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF123456, 1.0f, 7),
              D3D_OK);
    EXPECT_EQ(device->present(nullptr, nullptr, 0, nullptr), D3D_OK);
    D3dFrame read = frame();
    EXPECT_EQ(read.width, 320u);
    EXPECT_EQ(read.height, 200u);
    // The last pixel of 320 x 200 shows that the clear reached the new far corner.
    EXPECT_EQ(read.at(319, 199), 0xFF123456u);
    // The old full size no longer fits and must be checked against the new one.
    D3dViewport8 old = {0, 0, 640, 480, 0.0f, 1.0f};
    EXPECT_EQ(device->setViewport(&old), D3DERR_INVALIDCALL);

    // A reset the device cannot honour leaves it as it was.
    D3dPresentParameters bad = device->presentParameters();
    // The whole request fails over one format, and the old D24S8 must still be reported
    // afterwards.
    bad.autoDepthStencilFormat = D3DFMT_D32;
    EXPECT_EQ(device->reset(&bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->presentParameters().autoDepthStencilFormat, D3DFMT_D24S8);
}

TEST_F(GlDeviceTest, RefusedCallsChangeNothing) {
    // By row: 641 is too wide; 1 + 640 = 641 is too; 240 + 241 = 481 is too tall; 0xFFFFFFF0 + 32
    // wraps to 16 in 32 bits yet lies far outside. The last three break the depth range: near
    // beyond far, below 0, and above 1.
    static const D3dViewport8 refused[] = {
        {0, 0, 641, 480, 0.0f, 1.0f},   {1, 0, 640, 480, 0.0f, 1.0f},
        {0, 240, 640, 241, 0.0f, 1.0f}, {0xFFFFFFF0u, 0, 32, 32, 0.0f, 1.0f},
        {0, 0, 10, 10, 0.5f, 0.25f},    {0, 0, 10, 10, -0.5f, 1.0f},
        {0, 0, 10, 10, 0.0f, 1.5f},
    };
    for (const D3dViewport8& viewport : refused) {
        EXPECT_EQ(device->setViewport(&viewport), D3DERR_INVALIDCALL) << viewport.x;
    }
    EXPECT_EQ(device->setViewport(nullptr), D3DERR_INVALIDCALL);
    // After all the refusals the viewport is still the full one from creation.
    D3dViewport8 kept{};
    device->getViewport(&kept);
    EXPECT_EQ(kept.width, 640u);

    // Refused in turn: no flag at all, a bit that is no clear flag, a count of one without
    // rectangles, and a depth above 1.
    EXPECT_EQ(device->clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->clear(0, nullptr, 0x8, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    // Scenes must pair up: no end without a begin, and no second begin inside a scene.
    EXPECT_EQ(device->endScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->beginScene(), D3D_OK);
    EXPECT_EQ(device->beginScene(), D3DERR_INVALIDCALL);
    D3dPresentParameters p = device->presentParameters();
    EXPECT_EQ(device->reset(&p), D3DERR_INVALIDCALL); // inside a scene
    EXPECT_EQ(device->endScene(), D3D_OK);
    // Only whole presents are accepted, and only to the device's own window; 0 in the window
    // argument means that window.
    D3dRect part = {0, 0, 1, 1};
    EXPECT_EQ(device->present(&part, nullptr, 0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->present(nullptr, nullptr, window + 1, nullptr), D3DERR_INVALIDCALL);
    // Texture stages run from 0 to 7, and null is a valid way to empty one.
    EXPECT_EQ(device->setTexture(8, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->setTexture(7, nullptr), D3D_OK);
}

TEST_F(GlDeviceTest, WithoutStencilAStencilClearIsRefused) {
    D3dPresentParameters p = device->presentParameters();
    // D16 has depth but no stencil bits, so one of the two clears is refused and the other works.
    p.autoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(device->reset(&p), D3D_OK);
    EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    // Without an automatic depth buffer, the depth clear that worked a moment ago is refused as
    // well.
    p.enableAutoDepthStencil = 0;
    ASSERT_EQ(device->reset(&p), D3D_OK);
    EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(GlDeviceTest, ADeviceWhoseWindowDiedIsLost) {
    EXPECT_EQ(device->testCooperativeLevel(), D3D_OK);
    // The device is not told directly. It must find out about the window on its next call, and
    // reading back then answers not available where the other calls answer lost.
    ASSERT_EQ(win32_destroy_window(window), 1);
    EXPECT_EQ(device->testCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->present(nullptr, nullptr, 0, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_DEVICELOST);
    D3dFrame read;
    EXPECT_EQ(device->readBackBuffer(&read), D3DERR_NOTAVAILABLE);
}

TEST_F(GlDeviceTest, DisplayModeOfAWindowedDeviceIsTheDesktop) {
    // Nothing is assumed about the size of the desktop beyond a width above 0, since it depends on
    // the machine.
    D3dDisplayMode mode{};
    ASSERT_EQ(device->getDisplayMode(&mode), D3D_OK);
    EXPECT_EQ(mode.format, D3DFMT_X8R8G8B8);
    EXPECT_GT(mode.width, 0u);
    D3dCaps8 caps{};
    ASSERT_EQ(device->getDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.vertexShaderVersion, d3d_vs_version(1, 1));
    EXPECT_EQ(caps.pixelShaderVersion, d3d_ps_version(1, 1));
    EXPECT_EQ(caps.maxVertexBlendMatrices, 4u);
}

// A record device on a 640 x 480 window.
class RecordDeviceTest : public testing::Test {
protected:
    // The backend is chosen first, since it decides what kind of device is created. Clearing the
    // log last keeps the creation calls out of the expected lines.
    void SetUp() override {
        d3d_test_use_record();
        window = d3d_test_window(640, 480);
        ASSERT_NE(window, 0u);
        ASSERT_NO_FATAL_FAILURE(d3d_test_create_device(window, &direct3d, &device));
        d3d_record_log_clear();
    }
    // Unlike the GL fixture, this one keeps direct3d until the end and releases it after the
    // device.
    void TearDown() override {
        if (device != nullptr) {
            device->release();
        }
        if (direct3d != nullptr) {
            direct3d->release();
        }
    }

    Win32Window window = 0;
    Direct3D8* direct3d = nullptr;
    Direct3DDevice8* device = nullptr;
};

TEST_F(RecordDeviceTest, LogsOneLinePerCallWithNames) {
    device->beginScene();
    D3dViewport8 whole = {0, 0, 640, 480, 0.0f, 1.0f};
    D3dViewport8 quarter = {320, 240, 320, 240, 0.0f, 1.0f};
    device->setViewport(&whole);
    device->setViewport(&quarter);
    device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 0.99999f, 0);
    // This rectangle lies wholly outside the viewport set above, yet the log shows it as given:
    // arguments are recorded before any cutting.
    D3dRect rect = {1, 2, 3, 4};
    device->clear(1, &rect, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->endScene();
    device->present(nullptr, nullptr, 0, nullptr);
    device->setTexture(0, nullptr);
    D3dViewport8 outside = {0, 0, 641, 480, 0.0f, 1.0f};
    EXPECT_EQ(device->setViewport(&outside), D3DERR_INVALIDCALL);
    // Flags are written by name, colours as eight hex digits and numbers in their shortest form.
    // The refused viewport at the end has its line too.
    std::vector<std::string> expected = {
        "BeginScene()",
        "SetViewport(0, 0, 640, 480, 0, 1)",
        "SetViewport(320, 240, 320, 240, 0, 1)",
        "Clear(TARGET|ZBUFFER, 0xFF0000FF, 0.99999, 0)",
        "Clear(1 [1 2 3 4], TARGET, 0x00000000, 1, 0)",
        "EndScene()",
        "Present()",
        "SetTexture(0, null)",
        "SetViewport(0, 0, 641, 480, 0, 1)",
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);
    D3dFrame read;
    // The record device draws nothing, so there are no pixels to read.
    EXPECT_EQ(device->readBackBuffer(&read), D3DERR_NOTAVAILABLE);
}

TEST_F(RecordDeviceTest, AnswersPresentAndResetAsTheTestSets) {
    // The answer stays until it is changed: both presents below return it, not just the first.
    d3d_record_answers().presentResult = D3DERR_DEVICELOST;
    EXPECT_EQ(device->present(nullptr, nullptr, 0, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->present(nullptr, nullptr, 0, nullptr), D3DERR_DEVICELOST);
    d3d_record_answers().cooperativeLevel = D3DERR_DEVICENOTRESET;
    EXPECT_EQ(device->testCooperativeLevel(), D3DERR_DEVICENOTRESET);

    D3dPresentParameters p = device->presentParameters();
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    // resetResult has not been touched yet, so this reset succeeds despite the lost device, and
    // the larger viewport then fits.
    ASSERT_EQ(device->reset(&p), D3D_OK);
    D3dViewport8 bigger = {0, 0, 800, 600, 0.0f, 1.0f};
    EXPECT_EQ(device->setViewport(&bigger), D3D_OK);
    d3d_record_answers().resetResult = D3DERR_DEVICELOST;
    p.backBufferWidth = 1024;
    EXPECT_EQ(device->reset(&p), D3DERR_DEVICELOST);
    // The failed reset asked for 1024, so 800 shows that the parameters are taken over only on
    // success.
    EXPECT_EQ(device->presentParameters().backBufferWidth, 800u);
    std::vector<std::string> lines = d3d_record_log_lines();
    // Two presents, the cooperative level, a reset, the viewport and the second reset make six.
    // presentParameters() leaves no line, and index 3 is the first reset.
    ASSERT_EQ(lines.size(), 6u);
    // The window's number differs from run to run, so it is put in from the fixture.
    EXPECT_EQ(lines[3], "Reset({800, 600, X8R8G8B8, 1, NONE, DISCARD, " + std::to_string(window) +
                            ", TRUE, TRUE, D24S8, 0x00000000, 0, DEFAULT})");
}

} // namespace
