/*
 * Drives showFilmFrame on a real device and on the record device, and looks a device up by its
 * window. The tests feed in a picture built by quadrants(), then judge the result through
 * readBackBuffer or through the log. Each test calls make() for its own window and device, and
 * TearDown releases them. A test that wants the record backend has to select it before make(),
 * because the device is created there.
 */
#include "host/d3d8/Direct3DDevice8.h"

#include "host/d3d8/d3d8_device_list.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/d3d8/d3d8_work_queue.h"
#include "tests/host/d3d8/D3dTestDevice.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A picture of four quadrants: red, green at the top; blue, white below.
std::vector<std::uint32_t> quadrants(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint32_t> pixels(width * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            bool right = x >= width / 2;
            bool bottom = y >= height / 2;
            // For 4 x 2 the split falls at x = 2 and y = 1, so (1, 0) is red, (2, 0) green, (1, 1)
            // blue and (2, 1) white. Four different colours make a flip or a mirror visible.
            pixels[y * width + x] =
                bottom ? (right ? 0xFFFFFFFFu : 0xFF0000FFu) : (right ? 0xFF00FF00u : 0xFFFF0000u);
        }
    }
    return pixels;
}

class FilmFrameTest : public testing::Test {
protected:
    // An ASSERT here leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well. The device is used after direct3d is released, so it must not need
    // the caller's reference.
    void make(int width, int height) {
        window = d3d_test_window(width, height);
        ASSERT_NE(window, 0u);
        Direct3D8* direct3d = nullptr;
        ASSERT_NO_FATAL_FAILURE(d3d_test_create_device(window, &direct3d, &device));
        direct3d->release();
    }
    void TearDown() override {
        if (device != nullptr) {
            device->release();
        }
        win32_destroy_window(window);
    }

    Win32Window window = 0;
    Direct3DDevice8* device = nullptr;
};

} // namespace

// The picture is stretched over the whole back buffer, upright, whatever the
// viewport and scissor state; the frame is shown and stays in the back buffer.
TEST_F(FilmFrameTest, PictureCoversTheBackBufferUpright) {
    ASSERT_NO_FATAL_FAILURE(make(64, 48));
    D3dViewport8 corner = {0, 0, 8, 8, 0.0f, 1.0f};
    ASSERT_EQ(device->setViewport(&corner), D3D_OK);
    bool ran = false;
    // Work queued for the game thread has to run inside showFilmFrame: nothing else between here
    // and the check of ran could run it.
    d3d_queue_game_thread_work([&ran] { ran = true; });
    std::vector<std::uint32_t> picture = quadrants(4, 2);
    ASSERT_EQ(device->showFilmFrame(picture.data(), 4, 2), D3D_OK);
    EXPECT_TRUE(ran);
    D3dFrame read;
    ASSERT_EQ(device->readBackBuffer(&read), D3D_OK);
    ASSERT_EQ(read.width, 64u);
    const struct {
        std::uint32_t x, y, colour;
    } points[] = {{2, 2, 0xFFFF0000},   {61, 2, 0xFF00FF00}, {2, 45, 0xFF0000FF},
                  {61, 45, 0xFFFFFFFF}, {8, 6, 0xFFFF0000},  {56, 42, 0xFFFFFFFF}};
    // Only (2, 2) lies inside the 8 x 8 viewport, so the other five points would keep their old
    // colour if the viewport cut the picture. Red at the top and blue below would swap if the rows
    // came out upside down.
    for (const auto& point : points) {
        EXPECT_EQ(read.at(point.x, point.y), point.colour) << point.x << "," << point.y;
    }
    // The viewport the drawing code set still holds.
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0), D3D_OK);
    // The clear reaches just the 8 x 8 corner, so (2, 2) changes while (61, 45) keeps the film's
    // white.
    ASSERT_EQ(device->readBackBuffer(&read), D3D_OK);
    EXPECT_EQ(read.at(2, 2), 0xFF123456u);
    EXPECT_EQ(read.at(61, 45), 0xFFFFFFFFu);
}

TEST_F(FilmFrameTest, PictureOfTheBackBuffersSizeIsCopiedExactly) {
    ASSERT_NO_FATAL_FAILURE(make(33, 17));
    std::vector<std::uint32_t> picture = quadrants(33, 17);
    // One grey pixel at (7, 5), index 172, inside the red quadrant. Filtering or an offset of one
    // pixel would smear or move it, and the odd size 33 x 17 would expose a wrong row length.
    picture[5 * 33 + 7] = 0xFF808080;
    ASSERT_EQ(device->showFilmFrame(picture.data(), 33, 17), D3D_OK);
    D3dFrame read;
    ASSERT_EQ(device->readBackBuffer(&read), D3D_OK);
    EXPECT_EQ(read.pixels, picture);
}

TEST_F(FilmFrameTest, RefusesNoPictureAndAGoneWindow) {
    ASSERT_NO_FATAL_FAILURE(make(64, 48));
    std::uint32_t pixel = 0xFF000000;
    EXPECT_EQ(device->showFilmFrame(nullptr, 1, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->showFilmFrame(&pixel, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->showFilmFrame(&pixel, 1, 0), D3DERR_INVALIDCALL);
    // The picture passed next is valid, so the answer changes to device lost purely because the
    // window is gone.
    win32_destroy_window(window);
    EXPECT_EQ(device->showFilmFrame(&pixel, 1, 1), D3DERR_DEVICELOST);
}

// The record backend logs each frame with its size and centre pixel.
TEST_F(FilmFrameTest, RecordDeviceLogsEachFrame) {
    d3d_test_use_record();
    ASSERT_NO_FATAL_FAILURE(make(64, 48));
    d3d_record_log_clear();
    std::vector<std::uint32_t> picture = quadrants(4, 2);
    EXPECT_EQ(device->showFilmFrame(picture.data(), 4, 2), D3D_OK);
    EXPECT_EQ(device->showFilmFrame(nullptr, 4, 2), D3DERR_INVALIDCALL);
    // The centre of 4 x 2 is (2, 1), which lies in the white quadrant. A refused frame is logged
    // too, as null.
    EXPECT_EQ(d3d_record_log_lines(),
              (std::vector<std::string>{"FilmFrame(4, 2, 0xFFFFFFFF)", "FilmFrame(null)"}));
}

// Films find the device of their window.
TEST_F(FilmFrameTest, DevicesAreFoundByTheirWindow) {
    d3d_test_use_record();
    ASSERT_NO_FATAL_FAILURE(make(64, 48));
    EXPECT_EQ(d3d_device_of_window(window), device);
    EXPECT_EQ(d3d_device_of_window(window + 100), nullptr);
    Direct3DDevice8* second = nullptr;
    Direct3D8* direct3d = nullptr;
    // Two devices may share a window. The newer one answers the lookup until it is released, then
    // the older one is found again.
    ASSERT_NO_FATAL_FAILURE(d3d_test_create_device(window, &direct3d, &second));
    direct3d->release();
    EXPECT_EQ(d3d_device_of_window(window), second);
    second->release();
    EXPECT_EQ(d3d_device_of_window(window), device);
    device->release();
    // Cleared so that TearDown does not release the device a second time.
    device = nullptr;
    EXPECT_EQ(d3d_device_of_window(window), nullptr);
}
