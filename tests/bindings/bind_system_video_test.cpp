/*
 * Checks the System natives that deal with video: the renderer settings, the display mode list and
 * forced rendering. A recording device stands in for the graphics driver, so the tests can choose
 * its modes and read back the calls made to it. Tests that skip startRecordDevice cover the same
 * natives with no render system running. Forced rendering is judged by a resource whose load is
 * queued beforehand and by the order of frames in the device log.
 */
#include "render/RenderSystem.h"
#include "render/rnd_settings.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "tests/bindings/BindingsTest.h"
#include "tests/render/RenderTestSupport.h"

#include <chrono>
#include <thread>

namespace {

class VideoNativesTest : public BindingsTest {
public:
    // Set in the constructor because googletest runs it before SetUp.
    VideoNativesTest() { withData = true; }
    // The renderer goes down before the base fixture, also in tests that never started it.
    void TearDown() override {
        rnd_system.shutdown();
        BindingsTest::TearDown();
    }

    // The record device with a table of modes, started in a 640 x 480 window
    // of 32 bits.
    void startRecordDevice() {
        D3dRecordAnswers answers = d3d_record_default_answers();
        answers.deviceTypeFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
        // The modes are deliberately out of order: the natives list 640 x 480 first, then 800 x
        // 600, then 1024 x 768. The format gives the depth in a mode's name, 32 bits for X8R8G8B8
        // and 16 for R5G6B5.
        answers.modes = {
            {800, 600, 60, D3DFMT_X8R8G8B8},
            {640, 480, 60, D3DFMT_X8R8G8B8},
            {1024, 768, 60, D3DFMT_R5G6B5},
        };
        rnd_test_use_record(answers);
        ASSERT_TRUE(rnd_system.startup(640, 480, 32, 1));
        // Drops the calls made during startup, so the log holds only what the test itself causes.
        d3d_record_log_clear();
    }

    // The sound mixer of "libroot.rpk", its load queued and its data read.
    Resource* queuedMixer() {
        Resource* mixer = res_engine.getById(res_engine.idInPackage("libroot.rpk", 2), 0);
        if (mixer == nullptr) {
            return nullptr;
        }
        // Arrival of the data is not yet a load: the request is waited for, up to 2000 sleeps of a
        // millisecond, and the mixer must still be unloaded. A later loaded state is then the work
        // of forceRendering alone.
        res_engine.requestLoad(mixer, 1.0f, 1.0f, 0.0f);
        EXPECT_NE(mixer->flags & RIF_IN_LOAD_QUEUE, 0u);
        ResourceLoadRequest* request = res_engine.loadRequests().firstActive();
        for (int i = 0; i < 2000 && request != nullptr && !request->arrived(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(mixer->isLoaded());
        return mixer;
    }
};

TEST_F(VideoNativesTest, SetVideoOptionsStoresTheFiveRendererSettings) {
    // The two sizes and the two details differ from each other, so swapped arguments would show.
    callOn("Systems", "setVideoOptions",
           {intValue(256), floatValue(0.5f), intValue(1024), floatValue(0.25f), intValue(2)});
    EXPECT_EQ(rnd_texture_size, 256);
    EXPECT_EQ(rnd_texture_detail, 0.5f);
    EXPECT_EQ(rnd_shadow_size, 1024);
    EXPECT_EQ(rnd_shadow_detail, 0.25f);
    EXPECT_EQ(rnd_shadows, 2);
}

// The driver's mode table: the count, the mode of the window and each mode's
// name, the empty text outside the table.
TEST_F(VideoNativesTest, DisplayModesAreTheDriversTable) {
    startRecordDevice();
    EXPECT_EQ(callOn("Systems", "numDisplayModes").integer, 3);
    // The window is 640 x 480 at 32 bits, which is entry 0 of the ordered table.
    EXPECT_EQ(callOn("Systems", "currDisplayMode").integer, 0);
    static const struct {
        int mode;
        const char* name;
    } kNames[] = {
        {0, "640 480 32"}, {1, "800 600 32"}, {2, "1024 768 16"}, {3, ""}, {-1, ""},
    };
    for (const auto& row : kNames) {
        SCOPED_TRACE(row.mode);
        EXPECT_STREQ(callOn("Systems", "displayModeName", {intValue(row.mode)}).text, row.name);
    }
}

TEST_F(VideoNativesTest, WithoutADriverThereAreNoDisplayModes) {
    EXPECT_EQ(callOn("Systems", "numDisplayModes").integer, 0);
    // With a count of 0 the answer 0 names no mode, as the empty name below confirms.
    EXPECT_EQ(callOn("Systems", "currDisplayMode").integer, 0);
    EXPECT_STREQ(callOn("Systems", "displayModeName", {intValue(0)}).text, "");
}

// A frame, the loads, another frame: what was queued is loaded on return.
TEST_F(VideoNativesTest, ForceRenderingDrawsTwoFramesAroundTheLoads) {
    startRecordDevice();
    Resource* mixer = queuedMixer();
    ASSERT_NE(mixer, nullptr);
    callOn("Systems", "forceRendering");
    EXPECT_TRUE(mixer->isLoaded());
    std::vector<std::string> frames;
    // Other device calls are left out, so the comparison fixes just the number and order of scene
    // starts and presents.
    for (const std::string& line : d3d_record_log_lines()) {
        if (line == "BeginScene()" || line == "Present()") {
            frames.push_back(line);
        }
    }
    EXPECT_EQ(frames,
              (std::vector<std::string>{"BeginScene()", "Present()", "BeginScene()", "Present()"}));
}

// The drawing is skipped when there is no renderer, but the queued load must still complete.
TEST_F(VideoNativesTest, WithoutARenderSystemForceRenderingStillLoads) {
    Resource* mixer = queuedMixer();
    ASSERT_NE(mixer, nullptr);
    callOn("Systems", "forceRendering");
    EXPECT_TRUE(mixer->isLoaded());
}

} // namespace
