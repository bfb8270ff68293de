/*
 * Points OpenAL Soft at a configuration written on the spot, then pulls mixed blocks and reduces
 * them to figures a test can compare. Configuring has to come before the first use of OpenAL in
 * the process, because the settings travel through environment variables. The measuring functions
 * keep no state and take interleaved samples, left at even indices and right at odd.
 */
#include "tests/support/SoundLoopback.h"

#include "host/dsound/DirectSound8.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

void sound_loopback_configure(int voices) {
    const std::string conf = (std::filesystem::current_path() / "alsoft.conf").string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // ALSOFT_CONF names it.
    std::ofstream(conf) << "[general]\n"
                           "channels = stereo\n"
                           "stereo-mode = speakers\n"
                           "stereo-encoding = panpot\n"
                           "hrtf = false\n"
                           "dither = false\n"
                           "output-limiter = false\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("VARNOK_SOUND", "loopback", 1);
    if (voices > 0) {
        setenv("VARNOK_SOUND_VOICES", std::to_string(voices).c_str(), 1);
    } else {
        // Clears a count inherited from the caller's environment or an earlier call.
        unsetenv("VARNOK_SOUND_VOICES");
    }
}

std::vector<std::int16_t> sound_render(int frames) {
    std::vector<std::int16_t> block(static_cast<size_t>(frames) * 2);
    if (dsound_loopback_render(block.data(), frames) != 0) {
        block.clear();
    }
    return block;
}

double sound_rms(const std::vector<std::int16_t>& block, int channel) {
    size_t frames = block.size() / 2;
    if (frames == 0) {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double value = block[2 * i + static_cast<size_t>(channel)];
        sum += value * value;
    }
    return std::sqrt(sum / static_cast<double>(frames));
}

int sound_zero_crossings(const std::vector<std::int16_t>& block, int channel) {
    int crossings = 0;
    bool positive = false;
    bool started = false;
    for (size_t i = static_cast<size_t>(channel); i < block.size(); i += 2) {
        // Zeros are skipped, so 5, 0, -3, 0, -2, 4 counts two crossings, and leading zeros count
        // none.
        if (block[i] == 0) {
            continue;
        }
        bool now = block[i] > 0;
        if (started && now != positive) {
            ++crossings;
        }
        positive = now;
        started = true;
    }
    return crossings;
}

bool sound_silent(const std::vector<std::int16_t>& block) {
    for (std::int16_t sample : block) {
        if (sample != 0) {
            return false;
        }
    }
    return true;
}

std::string sound_fixture(const char* name) {
    return std::string(VARNOK_FIXTURE_DIR) + "/sound/" + name;
}
