/*
 * Takes a driver through creation, clearing, presenting, viewport changes and release, and checks
 * what reaches the device. Most tests read the record backend's call log; the log and the answers
 * that backend gives are shared by driver and test, so a test sets answers or clears the log
 * before the call it checks. Tests about the driver without a device, or about its construction
 * and destruction, build their own instead of using the fixture. The last test runs on headless GL
 * and judges real pixels from a saved screenshot.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/win32/win32_window.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/VertexBuffer.h"
#include "tests/render/RenderTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A driver with a windowed 640 x 480 device of the record backend; the log
// starts empty after creation.
class RecordDriverTest : public testing::Test {
protected:
    void SetUp() override {
        rnd_test_use_record();
        driver = new RenderDriver();
        // The backend is chosen before the driver is built, and a failed creation stops the test
        // here, before its body uses a null device.
        ASSERT_TRUE(driver->createDevice(640, 480, 16, true));
        d3d_record_log_clear();
    }
    void TearDown() override { delete driver; }

    RenderDriver* driver = nullptr;
};

TEST_F(RecordDriverTest, ClearWritesDepthJustShortOfOneAndClearAllBuffersBlackensEveryBuffer) {
    float depth = 0.99999f;
    std::uint32_t bits = 0;
    // memcpy reads the float's bits without breaking aliasing rules. Floats just below 1 are 2^-24
    // apart, so 0.00001 is about 168 steps, and 0x3F800000 - 0xA8 gives 0x3F7FFF58.
    std::memcpy(&bits, &depth, sizeof(bits));
    EXPECT_EQ(bits, 0x3F7FFF58u);

    driver->clear(true, true, 0xFF0000FFu);
    driver->clear(false, true, 0xFF123456u);
    driver->clearAllBuffers();
    // The two plain clears pass their flags and colour through and use 0.99999 as depth.
    // clearAllBuffers clears depth once, at exactly 1, and then presents between its clears so
    // that each one meets the next buffer: three colour clears with two presents.
    std::vector<std::string> expected = {
        "Clear(TARGET|ZBUFFER, 0xFF0000FF, 0.99999, 0)",
        "Clear(ZBUFFER, 0xFF123456, 0.99999, 0)",
        "Clear(TARGET|ZBUFFER, 0xFF000000, 1, 0)",
        "Present()",
        "Clear(TARGET, 0xFF000000, 1, 0)",
        "Present()",
        "Clear(TARGET, 0xFF000000, 1, 0)",
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);
}

TEST_F(RecordDriverTest, ReleaseAllOnceOnlyAndNoDeviceCallsAfterIt) {
    driver->releaseAll();
    std::vector<std::string> released = d3d_record_log_lines();
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(released.back(), "Direct3D8.Release()");
    EXPECT_EQ(driver->device(), nullptr);
    // The global pointer has to go with the driver's own, or other code would go on using a
    // released device.
    EXPECT_EQ(rnd_device, nullptr);

    d3d_record_log_clear();
    driver->releaseAll();
    // Release is final: the same driver refuses to create a second device, and the empty log below
    // shows that it does not even try.
    EXPECT_FALSE(driver->createDevice(640, 480, 16, true));
    // Without a device every operation that would reach it does nothing.
    driver->clear(true, true, 0);
    driver->clearAllBuffers();
    driver->present();
    driver->beginScene();
    driver->endScene();
    driver->setViewport({0, 0, 10, 10});
    EXPECT_TRUE(d3d_record_log_lines().empty());
}

TEST_F(RecordDriverTest, ALostDevicePrintsAndFramesGoOn) {
    // The answer stays in force for the rest of the test, so the second present() meets a lost
    // device too.
    d3d_record_answers().presentResult = D3DERR_DEVICELOST;
    testing::internal::CaptureStdout();
    driver->present();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Device Lost\n");
    EXPECT_TRUE(driver->deviceLost());

    d3d_record_log_clear();
    driver->beginScene();
    driver->endScene();
    // The second present's output is captured just to keep it out of the test's own output; its
    // text is not checked.
    testing::internal::CaptureStdout();
    driver->present();
    testing::internal::GetCapturedStdout();
    // The scene calls and Present still reach the device while it is lost, so a frame loop needs
    // no special path.
    std::vector<std::string> expected = rnd_test_scene_lines({"EndScene()", "Present()"});
    EXPECT_EQ(d3d_record_log_lines(), expected);
}

TEST_F(RecordDriverTest, PerspectiveAspectZeroTakesTheViewportShape) {
    driver->setPerspective(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(driver->fieldOfView(), 0.5f);
    // Aspect 0 means width over height of the viewport, here 640 / 480 = 1.333; any other value
    // tested is kept as given, as 2.0 is below.
    EXPECT_EQ(driver->aspect(), 640.0f / 480.0f);
    driver->setPerspective(0.5f, 2.0f);
    EXPECT_EQ(driver->aspect(), 2.0f);
}

TEST_F(RecordDriverTest, ViewportIsStoredAndSetWithTheFullDepthRange) {
    driver->setViewport({320, 240, 320, 240});
    EXPECT_EQ(d3d_record_log_lines(),
              std::vector<std::string>{"SetViewport(320, 240, 320, 240, 0, 1)"});
    EXPECT_EQ(driver->viewport().x, 320);
    int width = 0;
    int height = 0;
    // The screen size stays 640 x 480 although the viewport now covers just its lower right
    // quarter.
    driver->getScreenSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(RecordDriverTest, ARefusedViewportIsAFailureReport) {
    testing::internal::CaptureStderr();
    // 600 + 100 = 700 reaches past the 640 pixels of width, so the device refuses it. The driver
    // treats that as fatal: one report on stderr, then the device and the window are gone.
    driver->setViewport({600, 0, 100, 100});
    std::vector<std::string> boxes = rnd_test_split_lines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(boxes, std::vector<std::string>{"Varnok: D3DERR_INVALIDCALL"});
    EXPECT_EQ(driver->device(), nullptr);
    EXPECT_EQ(win32_is_window(driver->window()), 0);
}

TEST(RenderDriver, VideoMemoryAnswersLocalThenNonLocal) {
    rnd_test_use_record();
    RenderDriver driver;
    // The non-local amount is the first argument. The starting values 1 and 2 differ from both
    // answers, so an output left unwritten shows up. No device is needed for the query.
    std::uint32_t nonLocal = 1;
    std::uint32_t local = 2;
    EXPECT_TRUE(driver.getVideoMemory(&nonLocal, &local));
    EXPECT_EQ(local, 64u << 20);
    EXPECT_EQ(nonLocal, 128u << 20);

    // Without the memory query: true, outputs untouched.
    d3d_record_answers().directDrawResult = D3D_E_FAIL;
    // Reset to the marker values, since the first query has overwritten them. A caller can't tell
    // this case from the result and must preset its outputs.
    nonLocal = 1;
    local = 2;
    EXPECT_TRUE(driver.getVideoMemory(&nonLocal, &local));
    EXPECT_EQ(nonLocal, 1u);
    EXPECT_EQ(local, 2u);
}

TEST(RenderDriver, FixedAnswersOfTheReservedSlots) {
    rnd_test_use_record();
    RenderDriver driver;
    Matrix4 projection = {};
    // An all-zero projection and a negative fourth argument still give true, so the answer does
    // not depend on the input.
    EXPECT_TRUE(driver.sphereInProjection(1.0f, 2.0f, 3.0f, -1.0f, projection));
    EXPECT_TRUE(driver.reserved68(0, 0, 0));
    EXPECT_EQ(driver.reserved76(), -1);
    EXPECT_EQ(driver.reserved77(), -1);
    EXPECT_EQ(driver.reserved78(), -1);
    EXPECT_EQ(driver.reserved79(), -1);
    EXPECT_EQ(driver.reserved80(), -1);
    EXPECT_EQ(driver.createShadowTexture(512), nullptr);
}

TEST(RenderDriver, DestructionClearsTheProcessPointers) {
    rnd_test_use_record();
    RenderDriver* driver = new RenderDriver();
    // The constructor already publishes the driver; rnd_device follows only once createDevice has
    // succeeded. The destructor clears both.
    EXPECT_EQ(rnd_driver, driver);
    ASSERT_TRUE(driver->createDevice(640, 480, 16, true));
    EXPECT_EQ(rnd_device, driver->device());
    delete driver;
    EXPECT_EQ(rnd_driver, nullptr);
    EXPECT_EQ(rnd_device, nullptr);
}

// A cube of 24 vertices and 12 triangles on headless GL, lit and textured,
// read from its screenshot.
struct CubeVertex {
    // Position, normal and one texture pair in the order that D3DFVF_XYZ, NORMAL and TEX1
    // prescribe: 8 floats, 32 bytes. The vertices are copied into the buffer as raw bytes, so a
    // change here needs a matching change of the format.
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

void cube_face(std::vector<CubeVertex>* vertices, std::vector<std::uint16_t>* indices,
               const float normal[3], const float right[3], const float up[3]) {
    // Indices count from the vertices already present: the second face starts at 4 and adds 4, 6,
    // 5, 5, 6, 7.
    std::uint16_t first = static_cast<std::uint16_t>(vertices->size());
    // Each row holds the steps along right and up, then u and v, from top left to bottom right.
    // For the front face the first row gives the point (-1, 1, 1) with texture position (0, 0).
    // right x up must equal normal, or the winding turns round and the face is culled.
    static const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}};
    for (const auto& c : corners) {
        CubeVertex v;
        v.x = normal[0] + c[0] * right[0] + c[1] * up[0];
        v.y = normal[1] + c[0] * right[1] + c[1] * up[1];
        v.z = normal[2] + c[0] * right[2] + c[1] * up[2];
        v.nx = normal[0];
        v.ny = normal[1];
        v.nz = normal[2];
        v.u = c[2];
        v.v = c[3];
        vertices->push_back(v);
    }
    // Counter-clockwise seen from outside.
    const std::uint16_t order[6] = {0, 2, 1, 1, 2, 3};
    for (std::uint16_t n : order) {
        indices->push_back(static_cast<std::uint16_t>(first + n));
    }
}

bool near_colour(const std::uint8_t* bgr, std::uint32_t argb, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        // The file stores blue, green, red, so byte 0 is compared with the lowest colour byte.
        // Alpha is not compared. 0xFFCC0000 expects 0, 0, 204.
        int expected = static_cast<int>((argb >> (8 * c)) & 0xFF);
        if (std::abs(static_cast<int>(bgr[c]) - expected) > tolerance) {
            return false;
        }
    }
    return true;
}

TEST(RenderDriverScene, ALitTexturedCubeShowsItsFrontFaceInTheScreenshot) {
    setenv("VARNOK_D3D", "gl", 1);
    // Declared before the buffers and the texture, so it is destroyed after them and their device
    // outlives them.
    RenderDriver driver;
    ASSERT_TRUE(driver.createDevice(160, 120, 32, true));
    Direct3DDevice8* device = driver.device();

    std::vector<CubeVertex> vertices;
    std::vector<std::uint16_t> indices;
    // The front (+z) first, the back last: the back must lose on depth.
    const float faces[6][3][3] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& face : faces) {
        cube_face(&vertices, &indices, face[0], face[1], face[2]);
    }
    const std::uint32_t fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    VertexBuffer buffer(24, fvf, 0);
    void* data = nullptr;
    ASSERT_TRUE(buffer.lock(0, 0, &data, 0));
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(CubeVertex));
    buffer.unlock();
    // The count is in triangles: 12 of them hold the 36 indices, 72 bytes, copied below.
    IndexBuffer triangles(12, 0);
    ASSERT_TRUE(triangles.lock(0, 0, &data, 0));
    std::memcpy(data, indices.data(), indices.size() * 2);
    triangles.unlock();

    // Red and green on the top row, blue and white below, so a flipped or mirrored image fails at
    // the probes.
    const std::uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    std::unique_ptr<DeviceTexture> texture(driver.createTexture(2, 2, 1, 0, 3));
    ASSERT_NE(texture, nullptr);
    texture->loadLevelA8R8G8B8(0, texels);

    Matrix4 view = {};
    view.m[0][0] = view.m[1][1] = view.m[2][2] = view.m[3][3] = 1.0f;
    // Vectors are rows, so the translation sits in the last row. It puts the front face, at z = 1,
    // 4 units from the camera.
    view.m[3][2] = -5.0f; // the camera at z = 5 looking down -z
    driver.setViewMatrix(view, nullptr);
    driver.setNearPlane(1.0f);
    driver.setFarPlane(100.0f);
    driver.setPerspective(0.8f, 0.0f);
    Matrix4 world = view;
    // Without the translation the view matrix is the identity, which leaves the cube at the
    // origin.
    world.m[3][2] = 0.0f;
    driver.setWorldMatrix(world);
    D3dLight8 light = {};
    light.type = D3DLIGHT_DIRECTIONAL;
    light.diffuse = {1, 1, 1, 1};
    // The direction has length 1, so the front keeps 0.8 of its texel: 255 x 0.8 = 204, the 0xCC
    // in the probe colours.
    light.direction = {0, -0.6f, -0.8f}; // N.L = 0.8 on the front
    driver.setLight(0, &light);
    driver.enableLight(0, 1);

    const std::uint32_t clear = 0xFF203040u;
    driver.beginScene();
    driver.clear(true, true, clear);
    // The front faces are counter-clockwise in this right-handed setup, while a Direct3D device
    // culls those by default.
    device->setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // Texel for texel: the device starts with linear filtering.
    device->setTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->setTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->setTexture(0, texture->d3dTexture);
    device->setVertexShader(fvf);
    device->setStreamSource(0, buffer.d3dBuffer, static_cast<std::uint32_t>(buffer.stride));
    device->setIndices(triangles.d3dBuffer, 0);
    EXPECT_EQ(device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 24, 0, 12), D3D_OK);
    // Unbound so that the device holds no reference to these objects when they are destroyed.
    device->setTexture(0, nullptr);
    device->setStreamSource(0, nullptr, 0);
    device->setIndices(nullptr, 0);
    driver.endScene();
    driver.present();

    ASSERT_EQ(driver.saveScreenshot("cube.tga"), 1);
    void* bytes = nullptr;
    int size = sys_file_read_all("cube.tga", &bytes);
    ASSERT_GT(size, 18);
    const auto* file = static_cast<const std::uint8_t*>(bytes);
    // Bytes 12 and 13 of a TGA header are the width, low byte first; the shift binds tighter than
    // the or.
    const int width = file[12] | file[13] << 8;
    Win32Rect window = {};
    // The screenshot shows the whole display, so the window's corner has to be added to each
    // probe. With the corner at (5, 5) and a display 1024 wide, probe (62, 42) lies at byte 18 +
    // (47 x 1024 + 67) x 3 = 144603.
    ASSERT_EQ(win32_get_window_rect(driver.window(), &window), 1);
    auto pixel = [&](int x, int y) {
        return file + 18 + (static_cast<std::size_t>(window.top + y) * width + window.left + x) * 3;
    };
    // The front face spans 35 pixels each way from the centre (80, 60).
    static const struct {
        int x, y;
        std::uint32_t colour;
    } probes[] = {
        {62, 42, 0xFFCC0000u}, {98, 42, 0xFF00CC00u}, {62, 78, 0xFF0000CCu}, {98, 78, 0xFFCCCCCCu},
        {5, 5, clear},         {150, 110, clear},     {80, 20, clear},       {80, 100, clear},
    };
    for (const auto& probe : probes) {
        const std::uint8_t* at = pixel(probe.x, probe.y);
        EXPECT_TRUE(near_colour(at, probe.colour, 2))
            << probe.x << ", " << probe.y << ": " << int(at[2]) << " " << int(at[1]) << " "
            << int(at[0]);
    }
    sys_free(bytes);
    sys_file_delete("cube.tga");
}

} // namespace
