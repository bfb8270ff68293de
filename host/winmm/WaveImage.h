#pragma once

#include <cstdint>

// The parts of a RIFF/WAVE file image held in memory that a sample is made
// from: its format record and its sample bytes. Both point into the image.
struct WaveImage {
    const uint8_t* format = nullptr; // the "fmt " chunk's contents (a PCM format record)
    uint32_t formatSize = 0;
    const uint8_t* samples = nullptr; // the "data" chunk's contents
    uint32_t sampleSize = 0;
};

// The smallest format record: tag, channels, rate, bytes per second, block
// alignment, bits per sample.
constexpr uint32_t HOST_WAVE_FORMAT_SIZE = 16;

// Reads an image of size bytes: "RIFF" at byte 0, "WAVE" at 8, "fmt " at 12 with
// its size at 16 and its record from 20; the "data" chunk is found by walking
// the chunks {u32 id, u32 size, contents} that follow the format record, with
// no padding between them. Result 0 with wave filled, or -1 (wave untouched)
// when any of that is missing, the format record is shorter than
// HOST_WAVE_FORMAT_SIZE, or a chunk reaches past the image. Safe from any
// thread.
int host_wave_parse(const void* image, int size, WaveImage* wave);
