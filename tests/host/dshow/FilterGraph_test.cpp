#include "host/dshow/FilterGraph.h"

#include "tests/host/d3d8/D3dFilmLines.h"
#include "tests/host/d3d8/D3dTestDevice.h"
#include "tests/support/TimeBounds.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How late a wait may wake: a few milliseconds on an idle machine; the bound
// leaves room for a loaded one (the sanitizer build, parallel tests), and the
// tests add the time the load kept them from running (StallMeter).
constexpr double kLateness = 0.25 * kTimeBoundStretch;

std::string film(const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/films/" + name;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A graph on a 320 x 240 window with a record device.
class FilterGraphTest : public testing::Test {
protected:
    void SetUp() override {
        d3d_test_use_record();
        window = d3d_test_window(320, 240);
        ASSERT_NE(window, 0u);
        Direct3D8* direct3d = nullptr;
        ASSERT_NO_FATAL_FAILURE(d3d_test_create_device(window, &direct3d, &device));
        direct3d->release();
        ASSERT_EQ(FilterGraph::create(&graph), DSHOW_S_OK);
        d3d_record_log_clear();
    }
    void TearDown() override {
        if (graph != nullptr) {
            graph->release();
        }
        if (device != nullptr) {
            device->release();
        }
        win32_destroy_window(window);
    }

    void start(const char* name) {
        ASSERT_EQ(graph->renderFile(film(name).c_str()), DSHOW_S_OK);
        graph->putOwner(window);
        graph->putWindowStyle(DSHOW_WS_CHILD | DSHOW_WS_CLIPSIBLINGS);
        graph->setWindowPosition(0, 0, 320, 240);
        ASSERT_EQ(graph->run(), DSHOW_S_OK);
    }

    Win32Window window = 0;
    Direct3DDevice8* device = nullptr;
    FilterGraph* graph = nullptr;
};

} // namespace

// Every picture is shown once, at its time, converted to the window's size;
// the completion comes with the end of the last picture, not sooner and only
// a little later.
TEST_F(FilterGraphTest, ShowsEachPictureAtItsTimeAndCompletesAtTheEnd) {
    for (const char* name : {"red_blue.avi", "red_blue_mjpeg.avi"}) {
        SCOPED_TRACE(name);
        d3d_record_log_clear();
        StallMeter stall;
        Clock::time_point begun = Clock::now();
        ASSERT_NO_FATAL_FAILURE(start(name));
        int event = 0;
        int waits = 0;
        HRESULT result;
        while ((result = graph->waitForCompletion(10, &event)) == DSHOW_E_ABORT && ++waits < 1000) {
        }
        double took = seconds_since(begun);
        ASSERT_EQ(result, DSHOW_S_OK);
        EXPECT_EQ(event, DSHOW_EC_COMPLETE);
        EXPECT_GE(took, 0.48);
        EXPECT_LT(took, 0.48 + kLateness + stall.seconds());
        std::vector<std::string> lines = d3d_test_film_lines();
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_EQ(graph->picturesShown(), 12);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].substr(0, 24), "FilmFrame(320, 240, 0xFF") << i;
            unsigned colour = std::stoul(lines[i].substr(22, 8), nullptr, 16);
            int red = static_cast<int>((colour >> 16) & 0xFF);
            int blue = static_cast<int>(colour & 0xFF);
            EXPECT_GT(i < 6 ? red : blue, 240) << lines[i];
            EXPECT_LT(i < 6 ? blue : red, 16) << lines[i];
        }
        graph->stop();
        EXPECT_EQ(graph->waitForCompletion(10, &event), DSHOW_E_UNEXPECTED);
    }
}

// An endless wait returns with the completion at the end of the last picture.
TEST_F(FilterGraphTest, CompletionEndsAnEndlessWaitOnTime) {
    StallMeter stall;
    Clock::time_point begun = Clock::now();
    ASSERT_NO_FATAL_FAILURE(start("red_blue.avi"));
    int event = 0;
    ASSERT_EQ(graph->waitForCompletion(-1, &event), DSHOW_S_OK);
    double took = seconds_since(begun);
    EXPECT_EQ(event, DSHOW_EC_COMPLETE);
    EXPECT_GE(took, 0.48);
    EXPECT_LT(took, 0.48 + kLateness + stall.seconds());
}

TEST_F(FilterGraphTest, AWaitEndsAfterItsTimeout) {
    ASSERT_NO_FATAL_FAILURE(start("long.avi"));
    int event = 0;
    StallMeter stall;
    Clock::time_point begun = Clock::now();
    EXPECT_EQ(graph->waitForCompletion(30, &event), DSHOW_E_ABORT);
    double took = seconds_since(begun);
    EXPECT_GE(took, 0.03);
    EXPECT_LT(took, 0.03 + kLateness + stall.seconds());
    EXPECT_EQ(graph->waitForCompletion(0, &event), DSHOW_E_ABORT);
    EXPECT_GE(graph->picturesShown(), 1);
}

// A caller that falls behind the film (stalled, or slower than its pictures)
// still gets its wait back at the wait's end, with the first picture due
// shown; the next waits catch up, each picture shown once, in order.
TEST_F(FilterGraphTest, AWaitBehindTheFilmEndsAtItsTimeout) {
    ASSERT_NO_FATAL_FAILURE(start("Varnok.avi"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // all 3 pictures due
    int event = 0;
    EXPECT_EQ(graph->waitForCompletion(0, &event), DSHOW_E_ABORT);
    EXPECT_EQ(graph->picturesShown(), 1);
    EXPECT_EQ(graph->waitForCompletion(0, &event), DSHOW_E_ABORT);
    EXPECT_EQ(graph->picturesShown(), 2);
    HRESULT result;
    int waits = 0;
    while ((result = graph->waitForCompletion(0, &event)) == DSHOW_E_ABORT && ++waits < 10) {
    }
    EXPECT_EQ(result, DSHOW_S_OK);
    EXPECT_EQ(event, DSHOW_EC_COMPLETE);
    EXPECT_EQ(graph->picturesShown(), 3);
    EXPECT_EQ(d3d_test_film_lines().size(), 3u);
}

// A graph whose window is gone reports the user's abort.
TEST_F(FilterGraphTest, GoneWindowIsTheUsersAbort) {
    ASSERT_NO_FATAL_FAILURE(start("long.avi"));
    int event = 0;
    EXPECT_EQ(graph->waitForCompletion(20, &event), DSHOW_E_ABORT);
    win32_destroy_window(window);
    StallMeter stall;
    Clock::time_point begun = Clock::now();
    EXPECT_EQ(graph->waitForCompletion(-1, &event), DSHOW_S_OK);
    EXPECT_EQ(event, DSHOW_EC_USERABORT);
    EXPECT_LT(seconds_since(begun), kLateness + stall.seconds());
}

// Run again after stop starts the film again; hidden, it shows nothing.
TEST_F(FilterGraphTest, RunAfterStopStartsAgainAndHiddenShowsNothing) {
    ASSERT_NO_FATAL_FAILURE(start("Varnok.avi"));
    int event = 0;
    ASSERT_EQ(graph->waitForCompletion(-1, &event), DSHOW_S_OK);
    EXPECT_EQ(d3d_test_film_lines().size(), 3u);
    graph->stop();
    graph->putVisible(0);
    ASSERT_EQ(graph->run(), DSHOW_S_OK);
    ASSERT_EQ(graph->waitForCompletion(-1, &event), DSHOW_S_OK);
    EXPECT_EQ(event, DSHOW_EC_COMPLETE);
    EXPECT_EQ(graph->picturesShown(), 3);
    EXPECT_EQ(d3d_test_film_lines().size(), 3u);
}

TEST_F(FilterGraphTest, StatesAndArgumentsAreChecked) {
    int event = 0;
    EXPECT_EQ(FilterGraph::create(nullptr), DSHOW_E_POINTER);
    EXPECT_EQ(graph->run(), DSHOW_E_UNEXPECTED);
    EXPECT_EQ(graph->waitForCompletion(10, &event), DSHOW_E_UNEXPECTED);
    EXPECT_EQ(graph->renderFile(film("text.avi").c_str()), DSHOW_E_UNKNOWN_FILE_TYPE);
    EXPECT_EQ(graph->run(), DSHOW_E_UNEXPECTED);
    ASSERT_NO_FATAL_FAILURE(start("red_blue.avi"));
    EXPECT_EQ(graph->windowStyle(), DSHOW_WS_CHILD | DSHOW_WS_CLIPSIBLINGS);
    EXPECT_EQ(graph->waitForCompletion(10, nullptr), DSHOW_E_POINTER);
    EXPECT_EQ(graph->renderFile(film("long.avi").c_str()), DSHOW_E_UNEXPECTED);
    graph->addRef();
    EXPECT_EQ(graph->release(), 1u);
}
