#pragma once

#include "host/dsound/dsound_types.h"

#include <cstdint>

// The WAV file of streamed music, read through the file layer: its "RIFF"
// chunk (form "WAVE" or "CDS "), its PCM format and its "data" chunk, whose
// bytes are read in order and rewound at its end. Chunks are walked as RIFF
// has them: each padded to an even size. Used by one thread at a time.
struct WaveStream {
    int file = 0; // the file layer's handle, 0 when closed
    DsWaveFormat format = {};
    std::uint32_t dataStart = 0; // offset of the data chunk's bytes
    std::uint32_t dataSize = 0;  // bytes of it, cut to the end of the file
    std::uint32_t dataRead = 0;  // bytes read since the last rewind
};

// Opens the file and finds its format and data chunk. Result 0, or 3 (the
// file closed) when any of that is missing or the format is not PCM of 1 or
// 2 channels and 8 or 16 bits with a consistent block, byte rate and a rate
// of 100 to 100000 Hz.
int sys_music_open_wave(const char* name, WaveStream* stream);
// Copies up to length bytes of the data chunk; fewer at its end or when a
// read fails.
std::uint32_t sys_music_read_wave(WaveStream* stream, std::uint8_t* into, std::uint32_t length);
// Goes back to the start of the data chunk.
void sys_music_rewind_wave(WaveStream* stream);
// Closes the file.
void sys_music_close_wave(WaveStream* stream);
