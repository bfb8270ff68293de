#include "host/winmm/WaveImage.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> read_fixture(const char* name) {
    std::ifstream in(std::string(VARNOK_FIXTURE_DIR) + "/sound/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct WaveCase {
    const char* file;
    int result;
    uint32_t sampleSize; // of the valid ones
};

const WaveCase kCases[] = {
    {"tone.wav", 0, 2205 * 2}, {"stereo8.wav", 0, 100 * 2},
    {"list.wav", 0, 2205 * 2}, // the data chunk is found past another chunk
    {"empty.wav", -1, 0},      {"text.wav", -1, 0},
    {"riff_avi.wav", -1, 0},   {"no_data.wav", -1, 0},
    {"cut.wav", -1, 0}, // the data chunk reaches past the image
};

} // namespace

TEST(WaveImage, ParsesFixtureFiles) {
    for (const WaveCase& row : kCases) {
        std::vector<uint8_t> image = read_fixture(row.file);
        WaveImage wave;
        EXPECT_EQ(host_wave_parse(image.data(), static_cast<int>(image.size()), &wave), row.result)
            << row.file;
        if (row.result != 0) {
            EXPECT_EQ(wave.samples, nullptr) << row.file;
            continue;
        }
        EXPECT_EQ(wave.formatSize, HOST_WAVE_FORMAT_SIZE) << row.file;
        EXPECT_EQ(wave.format, image.data() + 20) << row.file;
        EXPECT_EQ(wave.sampleSize, row.sampleSize) << row.file;
        EXPECT_EQ(wave.samples + wave.sampleSize, image.data() + image.size()) << row.file;
        uint16_t tag = 0;
        std::memcpy(&tag, wave.format, 2);
        EXPECT_EQ(tag, 1) << row.file; // PCM
    }
}

TEST(WaveImage, RefusesSizesThatReachPastTheImage) {
    std::vector<uint8_t> image = read_fixture("tone.wav");
    ASSERT_GT(image.size(), 44u);
    WaveImage wave;
    // Every cut of a valid image, down to nothing, is refused without a read
    // past the cut (the sanitizer build watches the copies' ends).
    for (size_t size = 0; size < image.size(); size += (size < 64 ? 1 : 997)) {
        std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<long>(size));
        EXPECT_EQ(host_wave_parse(cut.data(), static_cast<int>(cut.size()), &wave), -1) << size;
    }
    // A format size that would wrap the walk.
    std::vector<uint8_t> wrapped = image;
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(wrapped.data() + 16, &huge, 4);
    EXPECT_EQ(host_wave_parse(wrapped.data(), static_cast<int>(wrapped.size()), &wave), -1);
    // A format record shorter than PCM's.
    std::vector<uint8_t> shortFormat = image;
    const uint32_t eight = 8;
    std::memcpy(shortFormat.data() + 16, &eight, 4);
    EXPECT_EQ(host_wave_parse(shortFormat.data(), static_cast<int>(shortFormat.size()), &wave), -1);
    EXPECT_EQ(host_wave_parse(nullptr, 100, &wave), -1);
}
