#pragma once

// The sound device of a test: OpenAL Soft's loopback device (VARNOK_SOUND=
// loopback), mixing 22050 Hz, 2 channels, 16 bits, with a configuration file
// of its own (ALSOFT_CONF: no HRTF, stereo speakers, pan-pot stereo, no
// dither, no output limiter) so that the figures repeat. The mix is rendered
// on demand in blocks of interleaved stereo frames and measured here.
// OpenAL reads its configuration once per process, as each ctest test is.

#include <cstdint>
#include <string>
#include <vector>

constexpr int SOUND_RATE = 22050;

// Writes the configuration file into the current folder and sets the
// environment of the loopback device; voices > 0 also sets
// VARNOK_SOUND_VOICES.
void sound_loopback_configure(int voices = 0);

// The next frames of the mix (2 x frames samples); empty when no loopback
// device is open.
std::vector<std::int16_t> sound_render(int frames);

// Root mean square of one channel (0 left, 1 right) of a block.
double sound_rms(const std::vector<std::int16_t>& block, int channel);
// The sign changes of one channel of a block, a zero taking the sign before it.
int sound_zero_crossings(const std::vector<std::int16_t>& block, int channel);
// Whether every sample of the block is 0.
bool sound_silent(const std::vector<std::int16_t>& block);

// The path of a built sound fixture (tests/fixtures/make_wav.py).
std::string sound_fixture(const char* name);
