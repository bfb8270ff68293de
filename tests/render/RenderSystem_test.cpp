/*
 * Runs rnd_system through startup, frames and shutdown and checks what reaches the Direct3D layer.
 * The first test draws on the headless device and reads pixels back, while most later ones switch
 * to the record backend and compare its log of device calls. The backend's answers have to be set
 * before startup, because startup is what meets them, and the log is cleared afterwards where a
 * single frame is to be looked at. Queued work and other threads add notes to the same log, which
 * places them in order among the device calls.
 */
#include "render/RenderSystem.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_work_queue.h"
#include "platform/Mutex.h"
#include "platform/sys_message_pump.h"
#include "tests/render/RenderSystemTestEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A driver that counts the shadow textures it is asked for.
class ShadowDriver : public RenderDriver {
public:
    // Notes the request and returns null, so no texture is made; startup still succeeds without
    // one, as the 256 row of the shadow test shows.
    DeviceTexture* createShadowTexture(int size) override {
        sizes.push_back(size);
        return nullptr;
    }
    // Static because the tests get the driver back as a plain RenderDriver pointer. The list
    // outlives the driver that filled it, so a test clears it before startup.
    static inline std::vector<int> sizes;
};

RenderDriver* make_shadow_driver() {
    return new ShadowDriver();
}

// Turns log lines into indices that can be compared for order. A line that is not there gives -1,
// which is smaller than the index of any line found.
std::ptrdiff_t position_of(const std::vector<std::string>& lines, const std::string& line) {
    auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : found - lines.begin();
}

TEST_F(RenderSystemTest, HeadlessStartupGivesTheDefaultWindowedDeviceAndDraws) {
    // The width of 0 and the depth of 16 are not taken over: the device comes out windowed, 640 x
    // 480 with 32 bits per pixel.
    ASSERT_TRUE(rnd_system.startup(0, 480, 16, 0));
    RenderDriver* driver = rnd_system.driver();
    EXPECT_TRUE(driver->windowed());
    EXPECT_EQ(driver->bitsPerPixel(), 32);
    int width = 0;
    int height = 0;
    rnd_system.getScreenSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(driver->presentParameters().autoDepthStencilFormat, D3DFMT_D24S8);
    static const D3dFormat table[RND_TEXTURE_FORMAT_COUNT] = {
        D3DFMT_R5G6B5,   D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
        D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_DXT1,     D3DFMT_DXT3,
        D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D24X8,
    };
    for (int n = 0; n < RND_TEXTURE_FORMAT_COUNT; ++n) {
        EXPECT_EQ(driver->textureFormat(n), table[n]) << "entry " << n;
    }
    EXPECT_EQ(driver->fieldOfView(), 0.7853982f);
    EXPECT_NE(rnd_system.textureSemaphore(), nullptr);
    EXPECT_EQ(rnd_render_system, &rnd_system);

    // The host's clear has to come before the viewport is set. It fills the whole back buffer, and
    // the driver's red clear is then confined to the lower right quarter, x 320 to 639 and y 240
    // to 479.
    rnd_system.host()->clear(3);
    rnd_system.setViewport({320, 240, 320, 240});
    driver->clear(true, false, 0xFFFF0000u);
    driver->present();
    D3dFrame frame;
    ASSERT_EQ(rnd_device->readBackBuffer(&frame), D3D_OK);
    ASSERT_EQ(frame.width, 640u);
    ASSERT_EQ(frame.height, 480u);
    // The points sit on both sides of the viewport's edges: (320, 240) and (639, 479) are its
    // first and last pixels, while (319, 240) and (320, 239) lie one pixel outside and keep the
    // blue of the host's clear.
    static const struct {
        std::uint32_t x, y, colour;
    } points[] = {
        {400, 300, 0xFFFF0000u}, {320, 240, 0xFFFF0000u}, {639, 479, 0xFFFF0000u},
        {400, 100, 0xFF0000FFu}, {100, 300, 0xFF0000FFu}, {319, 240, 0xFF0000FFu},
        {320, 239, 0xFF0000FFu}, {0, 0, 0xFF0000FFu},
    };
    for (const auto& point : points) {
        EXPECT_EQ(frame.at(point.x, point.y), point.colour) << point.x << ", " << point.y;
    }

    // The layer's reset, which the driver does not use, remakes the back buffer.
    D3dPresentParameters p = rnd_device->presentParameters();
    p.backBufferWidth = 320;
    p.backBufferHeight = 200;
    ASSERT_EQ(rnd_device->reset(&p), D3D_OK);
    EXPECT_EQ(rnd_device->presentParameters().backBufferWidth, 320u);
    EXPECT_EQ(rnd_device->presentParameters().backBufferHeight, 200u);
}

TEST_F(RenderSystemTest, AFailedCreationTouchesNoDeviceAndEndsTheGame) {
    D3dRecordAnswers answers = d3d_record_default_answers();
    // The Direct3D object is still created and only the device is refused, so this failure comes
    // later than those of the next test and is reported to the player.
    answers.createDeviceOtherwise = D3DERR_NOTAVAILABLE;
    rnd_test_use_record(answers);
    rnd_driver_factory = make_shadow_driver;
    ShadowDriver::sizes.clear();
    rnd_shadows = 1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rnd_system.startup(640, 480, 16, 1));
    std::vector<std::string> boxes = rnd_test_split_lines(testing::internal::GetCapturedStderr());
    std::vector<std::string> expected = {"Varnok: D3DERR_NOTAVAILABLE",
                                         "Varnok: Create hw 3d device FAILED"};
    // Two boxes are expected in this order: the name of the result code first, then the step that
    // failed.
    EXPECT_EQ(boxes, expected);
    EXPECT_TRUE(ShadowDriver::sizes.empty());
    // A startup that works leaves 0.7853982 here, as the first test checks; after the failed
    // creation the value is 0.955.
    EXPECT_EQ(rnd_system.driver()->fieldOfView(), 0.955f);
    EXPECT_EQ(d3d_record_log_lines().back(), "Direct3D8.Release()");

    // The log is emptied so that the release above does not count: a frame after a failed startup
    // must add no device call of its own.
    d3d_record_log_clear();
    rnd_system.renderFrame();
    EXPECT_TRUE(d3d_record_log_lines().empty());
    EXPECT_EQ(sys_pump_messages(), 1);
}

TEST_F(RenderSystemTest, SilentFailuresCloseTheWindowAndPostTheQuit) {
    // Both rows fail before a device is asked for: one gets no Direct3D object at all, the other
    // gets one that cannot report the desktop's mode.
    static const struct {
        const char* what;
        bool refuseFactory;
        HRESULT desktop;
    } rows[] = {
        {"no Direct3D object", true, D3D_OK},
        {"unreadable desktop", false, D3DERR_NOTAVAILABLE},
    };
    for (const auto& row : rows) {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.refuseCreate = row.refuseFactory;
        answers.desktopResult = row.desktop;
        rnd_test_use_record(answers);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(rnd_system.startup(640, 480, 16, 1)) << row.what;
        // Unlike a refused device, these failures show no message box; the closed window and the
        // quit are the signs of them.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << row.what;
        // The driver keeps the old window handle after the window is closed, so the handle can
        // still be asked about. This has to happen before shutdown, which takes the driver away.
        EXPECT_EQ(win32_is_window(rnd_system.driver()->window()), 0) << row.what;
        EXPECT_EQ(rnd_system.driver()->direct3d(), nullptr) << row.what;
        // The first pump returns 1 for the posted quit and the second returns 0, so one quit was
        // posted and none is left over for the next row.
        EXPECT_EQ(sys_pump_messages(), 1) << row.what;
        EXPECT_EQ(sys_pump_messages(), 0) << row.what;
        rnd_system.shutdown();
    }
}

TEST_F(RenderSystemTest, ShadowTexturesOnlyWithShadowsAndASize) {
    // Shadows with a size of 0 are switched off, so 1 becomes 0. With 2 and 256, two textures of
    // 256 are requested and the setting stays. With shadows off, the size of 512 leads to no
    // request.
    static const struct {
        int shadows;
        int size;
        int shadowsAfter;
        std::vector<int> requests;
    } rows[] = {
        {1, 0, 0, {}},
        {2, 256, 2, {256, 256}},
        {0, 512, 0, {}},
    };
    rnd_test_use_record();
    for (const auto& row : rows) {
        rnd_driver_factory = make_shadow_driver;
        ShadowDriver::sizes.clear();
        // Set anew for each row because startup can change it, as the first row shows.
        rnd_shadows = row.shadows;
        rnd_shadow_size = row.size;
        ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
        EXPECT_EQ(rnd_shadows, row.shadowsAfter);
        EXPECT_EQ(ShadowDriver::sizes, row.requests);
        // The window is reached through the driver, which is gone after shutdown, so it is
        // destroyed first.
        win32_destroy_window(rnd_system.driver()->window());
        rnd_system.shutdown();
    }
}

TEST_F(RenderSystemTest, AFrameDrawsTheActiveViewportsInOrderAndDropsDeadOnes) {
    rnd_test_use_record();
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    ResourceRef quarter;
    ResourceRef whole;
    ResourceRef idle;
    bind(quarter, UC_VIEWPORT, 0x10001);
    bind(whole, UC_VIEWPORT, 0x10002);
    bind(idle, UC_VIEWPORT, 0x10003);
    // On the 640 x 480 target these fractions become the rectangle 320, 240, 320, 240. The order
    // of 5 puts it after the whole-screen viewport of order 1, although it is activated first.
    add(quarter, 5, 0.5f, 0.5f, 0.5f, 0.5f);
    add(whole, 1, 0.0f, 0.0f, 1.0f, 1.0f);
    add(idle, 0, 0.0f, 0.0f, 0.25f, 0.25f);
    rnd_system.activateViewport(quarter, 5);
    rnd_system.activateViewport(whole, 1);

    d3d_record_log_clear();
    rnd_system.renderFrame();
    std::vector<std::string> expected = rnd_test_scene_lines({
        "SetViewport(0, 0, 640, 480, 0, 1)",
        "SetViewport(320, 240, 320, 240, 0, 1)",
        "EndScene()",
        "Present()",
    });
    EXPECT_EQ(d3d_record_log_lines(), expected);

    // The viewports still refer to these resources when they are deleted. One viewport is active
    // and the other is not, so both lists are put to the test.
    delete quarter.target();
    delete idle.target();
    d3d_record_log_clear();
    rnd_system.renderFrame();
    expected =
        rnd_test_scene_lines({"SetViewport(0, 0, 640, 480, 0, 1)", "EndScene()", "Present()"});
    EXPECT_EQ(d3d_record_log_lines(), expected);
    // The idle viewport was not drawn in either frame, yet it is gone too.
    EXPECT_TRUE(rnd_system.inactiveViewports().isEmpty());
    EXPECT_EQ(ids(rnd_system.activeViewports()), std::vector<uint32_t>{0x10002});
}

TEST_F(RenderSystemTest, TheTextureSemaphoreIsHeldUntilThePresent) {
    rnd_test_use_record();
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    std::atomic<bool> asking = false;
    std::thread loader;
    // Runs inside the frame's BeginScene, while the frame holds the semaphore.
    d3d_queue_game_thread_work([&] {
        loader = std::thread([&] {
            asking = true;
            rnd_system.textureSemaphore()->lock();
            d3d_record_log_note("loader has the semaphore");
            rnd_system.textureSemaphore()->unlock();
        });
        // Waiting for the flag makes sure that the loader is running. The work must not join it
        // here: the loader waits for a semaphore that this same frame holds, so neither would go
        // on.
        while (!asking) {
            std::this_thread::yield();
        }
        // Gives the loader time to reach its lock call. If the semaphore were free, its note would
        // land in the log well before Present().
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        d3d_record_log_note("frame goes on");
    });
    d3d_record_log_clear();
    rnd_system.renderFrame();
    // Joined before the log is read, so that the loader's note is in it.
    loader.join();
    std::vector<std::string> lines = d3d_record_log_lines();
    std::ptrdiff_t present = position_of(lines, "Present()");
    ASSERT_GE(present, 0);
    EXPECT_LT(position_of(lines, "frame goes on"), present);
    EXPECT_GT(position_of(lines, "loader has the semaphore"), present);
}

TEST_F(RenderSystemTest, DeviceWorkOfOtherThreadsRunsOnTheGameThreadInTheFrame) {
    rnd_test_use_record();
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    std::thread::id game = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    auto queue_from_a_thread = [&](const char* note) {
        std::thread worker([&, note] {
            // The note is captured by value because this work runs in a later frame, after
            // queue_from_a_thread has returned and its parameter is gone.
            d3d_queue_game_thread_work([&, note] {
                ranOn.push_back(std::this_thread::get_id());
                d3d_record_log_note(note);
            });
        });
        // The join returns before any frame has run, so queueing does not wait for the work to be
        // done.
        worker.join();
    };
    queue_from_a_thread("work before the frame");
    // Work queued while the frame runs waits for its present.
    d3d_queue_game_thread_work([&] { queue_from_a_thread("work during the frame"); });
    d3d_record_log_clear();
    rnd_system.renderFrame();
    // The queued work runs inside BeginScene, before the scene's states.
    std::vector<std::string> expected =
        rnd_test_scene_lines({"EndScene()", "Present()", "work during the frame"});
    // Index 0 is BeginScene(), so the note goes between it and the first SetRenderState line.
    expected.insert(expected.begin() + 1, "work before the frame");
    EXPECT_EQ(d3d_record_log_lines(), expected);
    ASSERT_EQ(ranOn.size(), 2u);
    EXPECT_EQ(ranOn[0], game);
    EXPECT_EQ(ranOn[1], game);
}

TEST_F(RenderSystemTest, ShutdownLeavesNoViewportDriverOrSemaphore) {
    rnd_test_use_record();
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    ResourceRef shown;
    ResourceRef hidden;
    bind(shown, UC_VIEWPORT, 0x10001);
    bind(hidden, UC_VIEWPORT, 0x10002);
    add(shown, 1, 0.0f, 0.0f, 1.0f, 1.0f);
    add(hidden, 2, 0.0f, 0.0f, 1.0f, 1.0f);
    rnd_system.activateViewport(shown, -1);
    Matrix4 projection = {};
    rnd_system.queueDecal(shown, shown, hidden, projection, 0, 0, 0);
    rnd_system.queueTextureRender(hidden, 0);
    // The four references are the local handle, the viewport and the two places in the decal
    // request that name it. Shutdown has to give back three, leaving the handle's own.
    EXPECT_EQ(shown.target()->references.count(), 4);

    rnd_system.shutdown();
    EXPECT_TRUE(rnd_system.activeViewports().isEmpty());
    EXPECT_TRUE(rnd_system.inactiveViewports().isEmpty());
    EXPECT_TRUE(rnd_system.decalRequests().isEmpty());
    EXPECT_TRUE(rnd_system.textureRenderRequests().isEmpty());
    EXPECT_EQ(shown.target()->references.count(), 1);
    EXPECT_EQ(hidden.target()->references.count(), 1);
    EXPECT_EQ(rnd_system.host(), nullptr);
    EXPECT_EQ(rnd_driver, nullptr);
    EXPECT_EQ(rnd_device, nullptr);
    EXPECT_EQ(rnd_system.textureSemaphore(), nullptr);
    EXPECT_EQ(rnd_render_system, nullptr);
    // A frame without the render system does nothing.
    d3d_record_log_clear();
    rnd_system.renderFrame();
    EXPECT_TRUE(d3d_record_log_lines().empty());
}

TEST_F(RenderSystemTest, FogIsStoredAndWorkArraysTakeTheirCapacities) {
    RenderFog fog = {RND_FOG_APPLY, 1, 100.0f, 2000.0f, 0xFF203040u};
    rnd_system.setFog(&fog);
    // Null leaves the stored fog as it is rather than clearing it.
    rnd_system.setFog(nullptr);
    EXPECT_EQ(rnd_system.fog().end, 2000.0f);
    EXPECT_EQ(rnd_system.fog().colour, 0xFF203040u);

    // The negative capacity of -3 is stored as 0, and a capacity of 0 gives a null array, so
    // callers check the pointer or the capacity before they index.
    rnd_system.setListCapacities(512, 16, 512, 512, 16, 512, 512, -3, 0);
    static const int capacities[RND_SCENE_ARRAY_COUNT] = {512, 16, 512, 512, 16, 512, 512, 0, 0};
    for (int n = 0; n < RND_SCENE_ARRAY_COUNT; ++n) {
        EXPECT_EQ(rnd_system.sceneArrayCapacity(n), capacities[n]) << n;
        EXPECT_EQ(rnd_system.sceneArray(n) != nullptr, capacities[n] > 0) << n;
    }
    // Freeing releases the handles the arrays hold.
    ResourceRef held;
    bind(held, UC_MESH, 0x10001);
    rnd_system.sceneArray(0)[3].assign(held);
    EXPECT_EQ(held.target()->references.count(), 2);
    // Slot 3 would fit in the new array of 32, but its handle is not carried over: the count falls
    // from 2 to 1.
    rnd_system.setListCapacities(32, 1, 32, 32, 1, 32, 16, 1, 32);
    EXPECT_EQ(held.target()->references.count(), 1);
}

} // namespace
