#include "platform/sys_movie.h"

#include "host/win32/win32_key_state.h"
#include "host/win32/win32_message_pump.h"
#include "host/win32/win32_window_sdl.h"
#include "platform/sys_message_pump.h"
#include "tests/host/d3d8/D3dFilmLines.h"
#include "tests/host/d3d8/D3dTestDevice.h"
#include "tests/host/win32/KeyEvents.h"
#include "tests/support/TimeBounds.h"
#include "tests/support/WorkFolder.h"

#include <SDL.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string film(const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/films/" + name;
}

// The messages of WIN32_WM_USER and above the game window received.
std::vector<unsigned> received;

// The game window's procedure: like the renderer's, it ends the game with the
// window.
Win32Result game_procedure(Win32Window window, unsigned message, std::uintptr_t wParam,
                           std::intptr_t lParam) {
    if (message >= WIN32_WM_USER) {
        received.push_back(message);
    }
    if (message == WIN32_WM_DESTROY) {
        win32_post_quit_message();
        return 0;
    }
    return win32_def_window_proc(window, message, wParam, lParam);
}

// Plays the film and gives the seconds it took.
double play(const std::string& name) {
    Clock::time_point start = Clock::now();
    sys_play_movie(name.c_str());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs action on another thread after the delay, while the test plays.
class Later {
public:
    Later(std::chrono::milliseconds delay, std::function<void()> action)
        : thread([this, delay, action] {
              std::this_thread::sleep_for(delay);
              action();
              done = Clock::now();
          }) {}
    ~Later() { join(); }

    // Waits for the action; the seconds from its end to now.
    double secondsSince() {
        join();
        return std::chrono::duration<double>(Clock::now() - done).count();
    }

private:
    void join() {
        if (thread.joinable()) {
            thread.join();
        }
    }

    Clock::time_point done;
    std::thread thread;
};

// A pass of the film's loop dispatches a message and waits at most 10 ms:
// what happens during playback is seen within a pass or two. A film returns
// at most half a second after its end. Both bounds leave room for a loaded
// machine, and the tests add the time the load kept them from running
// (StallMeter): the suite's parallel tests can stall a pass for seconds.
constexpr double kPasses = 0.5 * kTimeBoundStretch;
constexpr double kLateEnd = 0.5 * kTimeBoundStretch;

// The film's frames a second.
constexpr double kFilmRate = 25.0;

// Whether the main loop's pump meets the quit message within a few frames
// (SDL ends a poll at the mark of its last pump, and events queued since
// wait for the next).
bool pump_finds_quit() {
    for (int frame = 0; frame < 3; ++frame) {
        if (sys_pump_messages() == 1) {
            return true;
        }
    }
    return false;
}

void push_escape() {
    push_key_event(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
}

// A 640 x 480 game window with its device, record or GL, and an empty queue.
class SysMovie : public testing::Test {
protected:
    void make(bool record) {
        if (record) {
            d3d_test_use_record();
        }
        Win32WindowClass windowClass = {
            0, game_procedure, 107, WIN32_IDC_ARROW, WIN32_BLACK_BRUSH, nullptr, "SysMovie"};
        win32_register_class(&windowClass);
        window =
            win32_create_window(WIN32_WS_EX_CLIENTEDGE, "SysMovie", "SysMovie", 0, 5, 5, 640, 480);
        ASSERT_NE(window, 0u);
        win32_show_window(window, WIN32_SW_SHOWNORMAL);
        Direct3D8* direct3d = nullptr;
        ASSERT_NO_FATAL_FAILURE(d3d_test_create_device(window, &direct3d, &device));
        direct3d->release();
        // Whatever making the window queued is not the test's.
        Win32Message message;
        while (win32_peek_message(&message) != 0) {
        }
        win32_key_state_clear();
        d3d_record_log_clear();
        received.clear();
    }
    void TearDown() override {
        if (device != nullptr) {
            device->release();
        }
        win32_destroy_window(window);
        Win32Message message;
        while (win32_peek_message(&message) != 0) {
        }
    }

    Win32Window window = 0;
    Direct3DDevice8* device = nullptr;
};

} // namespace

// Both forms of the writer's film play in their time, scaled over the whole
// client area; the last frame, blue, stays in the back buffer.
TEST_F(SysMovie, PlaysOverTheWholeWindowInItsTime) {
    ASSERT_NO_FATAL_FAILURE(make(false));
    for (const char* name : {"red_blue.avi", "red_blue_mjpeg.avi"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
        StallMeter stall;
        double took = play(film(name));
        EXPECT_GE(took, 0.48);
        EXPECT_LE(took, 0.48 + kLateEnd + stall.seconds());
        D3dFrame frame;
        ASSERT_EQ(device->readBackBuffer(&frame), D3D_OK);
        ASSERT_EQ(frame.width, 640u);
        ASSERT_EQ(frame.height, 480u);
        int wrong = 0;
        for (std::uint32_t y = 0; y < 480; y += 7) {
            for (std::uint32_t x = 0; x < 640; x += 7) {
                std::uint32_t p = frame.at(x, y);
                if (((p >> 16) & 0xFF) > 8 || ((p >> 8) & 0xFF) > 8 || (p & 0xFF) < 247) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "corner " << std::hex << frame.at(0, 0);
    }
}

// The record device logs each frame shown, and the film ends with its last
// frame; a data name is resolved as every data name is.
TEST_F(SysMovie, ShowsEachFrameOnceThroughADataName) {
    ASSERT_NO_FATAL_FAILURE(make(true));
    WorkFolder folder;
    std::filesystem::create_directories("Data/FMV");
    std::filesystem::copy_file(film("red_blue.avi"), "Data/FMV/Varnok.avi");
    StallMeter stall;
    double took = play("data\\fmv\\VARNOK.avi");
    EXPECT_GE(took, 0.48);
    EXPECT_LE(took, 0.48 + kLateEnd + stall.seconds());
    std::vector<std::string> lines = d3d_test_film_lines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front(), "FilmFrame(640, 480, 0xFFFF0000)");
    EXPECT_EQ(lines.back(), "FilmFrame(640, 480, 0xFF0000FF)");
}

TEST_F(SysMovie, EscapeHeldAtTheStartEndsTheFilmAtOnce) {
    ASSERT_NO_FATAL_FAILURE(make(true));
    push_escape();
    StallMeter stall;
    double took = play(film("long.avi"));
    EXPECT_LT(took, kPasses + stall.seconds());
    // The first pass shows the first picture, and what falls due within its
    // wait of 10 ms, before the second sees the key: one or two pictures;
    // after a stall, those whose time came meanwhile (within what the film
    // took).
    EXPECT_LE(d3d_test_film_lines().size(), 2u + static_cast<std::size_t>(took * kFilmRate));
}

TEST_F(SysMovie, EscapePressedWhilePlayingEndsTheFilm) {
    ASSERT_NO_FATAL_FAILURE(make(true));
    Later press(100ms, push_escape);
    StallMeter stall;
    double took = play(film("long.avi"));
    EXPECT_GE(took, 0.1);
    EXPECT_LT(press.secondsSince(), kPasses + stall.seconds());
}

// Messages go on reaching the window while the film plays: one posted before
// and one posted from another thread during playback.
TEST_F(SysMovie, MessagesAreDispatchedWhileAFilmPlays) {
    ASSERT_NO_FATAL_FAILURE(make(true));
    ASSERT_EQ(win32_post_message(WIN32_WM_USER + 1, 0, 0), 0);
    {
        Later post(100ms, [] { win32_post_message(WIN32_WM_USER + 2, 0, 0); });
        play(film("red_blue.avi"));
        EXPECT_EQ(received, (std::vector<unsigned>{WIN32_WM_USER + 1, WIN32_WM_USER + 2}));
    }
    EXPECT_EQ(d3d_test_film_lines().size(), 12u);
}

// The quit message ends the film and stays queued for the main loop's pump.
TEST_F(SysMovie, QuitEndsTheFilmAndStaysQueued) {
    ASSERT_NO_FATAL_FAILURE(make(true));
    Later quit(100ms, [] { win32_post_quit_message(); });
    StallMeter stall;
    play(film("long.avi"));
    EXPECT_LT(quit.secondsSince(), kPasses + stall.seconds());
    ASSERT_EQ(win32_post_message(WIN32_WM_USER + 3, 0, 0), 0);
    EXPECT_TRUE(pump_finds_quit());
    EXPECT_TRUE(received.empty());
}

// Closing the window ends the film; the quit its end posts reaches the pump.
TEST_F(SysMovie, ClosingTheWindowEndsTheFilmAndTheGame) {
    ASSERT_NO_FATAL_FAILURE(make(true));
    const Uint32 id = SDL_GetWindowID(win32_window_sdl(window));
    Later close(100ms, [id] {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = id;
        SDL_PushEvent(&event);
    });
    StallMeter stall;
    play(film("long.avi"));
    EXPECT_LT(close.secondsSince(), kPasses + stall.seconds());
    EXPECT_EQ(win32_is_window(window), 0);
    EXPECT_TRUE(pump_finds_quit());
}

// What cannot be played returns at once with nothing shown, and the game goes
// on: a film plays afterwards.
TEST_F(SysMovie, FailuresReturnAtOnceAndTheGameGoesOn) {
    ASSERT_NO_FATAL_FAILURE(make(true));
    const std::string names[] = {
        film("empty.avi"),
        film("random.avi"),
        film("text.avi"),
        film("missing.avi"),
        std::string(VARNOK_FIXTURE_DIR) + "/sound/tone.wav",
        std::string(256, 'a'), // over the longest name
    };
    for (const std::string& name : names) {
        StallMeter stall;
        double took = play(name);
        EXPECT_LT(took, kPasses + stall.seconds()) << name;
    }
    sys_play_movie(nullptr);
    EXPECT_TRUE(d3d_test_film_lines().empty());
    play(film("Varnok.avi"));
    EXPECT_EQ(d3d_test_film_lines().size(), 3u);
}

TEST(SysMovieWithoutWindow, ReturnsAtOnce) {
    StallMeter stall;
    double took = play(film("red_blue.avi"));
    EXPECT_LT(took, kPasses + stall.seconds());
}

// A film cut halfway plays the frames it holds whole, then returns.
TEST_F(SysMovie, CutFilmPlaysItsWholeFrames) {
    ASSERT_NO_FATAL_FAILURE(make(true));
    StallMeter stall;
    double took = play(film("red_blue_cut.avi"));
    std::vector<std::string> lines = d3d_test_film_lines();
    ASSERT_GE(lines.size(), 4u);
    ASSERT_LE(lines.size(), 6u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line, "FilmFrame(640, 480, 0xFFFF0000)");
    }
    EXPECT_GE(took, 0.04 * static_cast<double>(lines.size()));
    EXPECT_LT(took, 0.04 * static_cast<double>(lines.size()) + kLateEnd + stall.seconds());
}
