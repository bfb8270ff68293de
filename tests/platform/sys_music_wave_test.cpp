/*
 * Opens wave files with the parser, checks result, sample rate and data size, then reads a data
 * chunk in pieces and rewinds it. A WaveStream carries the state between the calls: open fills it,
 * read moves it on, rewind takes it back to the first data byte, and close leaves its file at 0.
 * One input is built by hand, byte by byte, to get a chunk order and padding under the test's
 * control.
 */
#include "platform/sys_music_wave.h"

#include "platform/sys_file.h"
#include "tests/support/SoundLoopback.h"
#include "tests/support/WorkFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes the low byte first, as RIFF wants, whatever the byte order of the host: 16 becomes 10 00
// 00 00 in hex.
void put_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

TEST(MusicWave, FindsTheFormatAndDataOrRefuses) {
    WorkFolder folder;
    // A chunk of odd size before the format, padded to an even size as
    // RIFF has it.
    std::string odd = "WAVEjunk";
    // The size field says 3 although four bytes follow. A parser that skips only 3 would read the
    // next chunk's name from the padding byte and miss "fmt ".
    put_u32(odd, 3);
    odd += std::string("abc") + '\0' + "fmt ";
    put_u32(odd, 16);
    // The explicit length keeps the zero bytes, at which a plain literal would end. The fields
    // make PCM with one channel of 16 bits: 8000 frames of 2 bytes are 16000 bytes a second.
    odd += std::string("\x01\x00\x01\x00", 4);
    put_u32(odd, 8000);
    put_u32(odd, 16000);
    odd += std::string("\x02\x00\x10\x00", 4) + "data";
    put_u32(odd, 4);
    odd += "wxyz";
    std::string riff = "RIFF";
    // Counts everything after this field, "WAVE" included: 52 bytes here.
    put_u32(riff, static_cast<std::uint32_t>(odd.size()));
    std::ofstream("odd.wav", std::ios::binary) << riff << odd;

    struct Case {
        std::string file;
        int result;
        std::uint32_t rate;
        std::uint32_t dataSize;
    };
    const Case kCases[] = {
        {sound_fixture("music.wav"), 0, 22050, 88200},
        {sound_fixture("cds.wav"), 0, 22050, 88200},
        {sound_fixture("list.wav"), 0, 22050, 4410},
        {sound_fixture("cut.wav"), 0, 22050, 4310}, // as far as the file reaches
        {"odd.wav", 0, 8000, 4},
        {sound_fixture("float.wav"), 3, 0, 0},
        {sound_fixture("riff_avi.wav"), 3, 0, 0},
        {sound_fixture("no_data.wav"), 3, 0, 0},
        {sound_fixture("text.wav"), 3, 0, 0},
        {sound_fixture("empty.wav"), 3, 0, 0},
        {"missing.wav", 3, 0, 0},
    };
    for (const Case& row : kCases) {
        WaveStream stream;
        EXPECT_EQ(sys_music_open_wave(row.file.c_str(), &stream), row.result) << row.file;
        if (row.result == 0) {
            EXPECT_NE(stream.file, 0) << row.file;
            EXPECT_EQ(stream.format.samplesPerSec, row.rate) << row.file;
            EXPECT_EQ(stream.dataSize, row.dataSize) << row.file;
        } else {
            EXPECT_EQ(stream.file, 0) << row.file;
        }
        // Also called after a refused open, where file is already 0, so closing such a stream must
        // do no harm.
        sys_music_close_wave(&stream);
        EXPECT_EQ(stream.file, 0);
    }
}

TEST(MusicWave, ReadsTheDataChunkInPiecesAndRewinds) {
    WorkFolder folder;
    WaveStream stream;
    const std::string path = sound_fixture("tone.wav");
    ASSERT_EQ(sys_music_open_wave(path.c_str(), &stream), 0);
    std::vector<std::uint8_t> file = bytes_of(path);
    std::vector<std::uint8_t> expected(file.begin() + 44, file.end());
    std::vector<std::uint8_t> read(expected.size() + 100);
    std::uint32_t at = 0;
    // The last request may ask for more than is left. The short count moves the write position on,
    // and the 0 after it ends the loop.
    while (std::uint32_t got = sys_music_read_wave(&stream, read.data() + at, 1000)) {
        at += got;
    }
    read.resize(at);
    EXPECT_EQ(read, expected);
    std::uint8_t first[4] = {};
    // At the end of the data further reads keep answering 0 until the rewind.
    EXPECT_EQ(sys_music_read_wave(&stream, first, 4), 0u);
    sys_music_rewind_wave(&stream);
    EXPECT_EQ(sys_music_read_wave(&stream, first, 4), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(first, first + 4),
              std::vector<std::uint8_t>(expected.begin(), expected.begin() + 4));
    sys_music_close_wave(&stream);
}

} // namespace
