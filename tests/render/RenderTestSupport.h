#pragma once

// Helpers of the renderer tests: the record backend with a test's answers,
// the record log filtered to what a test looks at, and the text of the message
// boxes (headless, a box is its "caption: text" line on standard error).

#include "host/d3d8/D3dRecordAnswers.h"
#include "host/d3d8/d3d8_record_log.h"
#include "platform/Matrix4.h"
#include "platform/sys_jpeg.h"
#include "render/d3d8/RenderDriver.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A decompressor reading stream (which must outlive it) with its header
// read; the caller ends it with jpeg_destroy_decompress.
inline void rnd_test_jpeg_open(jpeg_decompress_struct& info, jpeg_error_mgr& error,
                               const std::vector<std::uint8_t>& stream) {
    info.err = sys_jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    sys_jpeg_memory_source(&info, stream.data(), static_cast<int>(stream.size()));
    jpeg_read_header(&info, TRUE);
}

inline void rnd_test_use_record(const D3dRecordAnswers& answers = d3d_record_default_answers()) {
    setenv("VARNOK_D3D", "record", 1);
    d3d_record_set_answers(answers);
    d3d_record_log_clear();
}

// The logged lines that start with prefix.
inline std::vector<std::string> rnd_test_log_lines(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : d3d_record_log_lines()) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The sixteen numbers of a logged "SetTransform(STATE, [...])" line.
inline Matrix4 rnd_test_logged_matrix(const std::string& line) {
    Matrix4 read = {};
    std::istringstream numbers(line.substr(line.find('[') + 1));
    for (int i = 0; i < 16; ++i) {
        numbers >> read.m[i / 4][i % 4];
    }
    return read;
}

// The last argument of a logged call: "F(a, b, X)" gives "X".
inline std::string rnd_test_last_argument(const std::string& line) {
    std::size_t comma = line.rfind(", ");
    std::size_t close = line.rfind(')');
    return comma == std::string::npos ? std::string() : line.substr(comma + 2, close - comma - 2);
}

// The lines of a captured standard-error text.
inline std::vector<std::string> rnd_test_split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// BeginScene() and the states the driver's beginScene sets after it without
// fog: the mirrored culling, depth writes, blend factors ONE, ONE with
// blending off, LESSEQUAL.
inline std::vector<std::string> rnd_test_scene_begin() {
    return {"BeginScene()",
            "SetRenderState(CULLMODE, 2)",
            "SetRenderState(ZWRITEENABLE, 1)",
            "SetRenderState(SRCBLEND, 2)",
            "SetRenderState(DESTBLEND, 2)",
            "SetRenderState(ALPHABLENDENABLE, 0)",
            "SetRenderState(ZFUNC, 4)"};
}

// The scene's beginning followed by the lines given.
inline std::vector<std::string> rnd_test_scene_lines(const std::vector<std::string>& rest) {
    std::vector<std::string> lines = rnd_test_scene_begin();
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// A test on a driver with a windowed 640 x 480 device of the record backend
// with the answers given to make(); the log starts empty after creation.
class RndRecordDriverTest : public testing::Test {
protected:
    void make(const D3dRecordAnswers& answers = d3d_record_default_answers()) {
        // One driver and window at a time: the last go first.
        if (driver != nullptr) {
            win32_destroy_window(driver->window());
            driver.reset();
        }
        rnd_test_use_record(answers);
        driver = std::make_unique<RenderDriver>();
        ASSERT_TRUE(driver->createDevice(640, 480, 16, true));
        d3d_record_log_clear();
    }

    std::unique_ptr<RenderDriver> driver;
};
