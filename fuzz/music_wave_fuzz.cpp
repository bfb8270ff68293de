// WAV music as the music player streams it: the file is opened through the
// file layer, its RIFF chunks walked for the format and the data, and the
// data streamed into the music buffer of the loopback sound device, which is
// rendered a little before the music stops again.

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "fuzz/support/fuzz_sound.h"
#include "host/dsound/DirectSound8.h"
#include "platform/sys_music.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kErrors[] = {nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (!fuzz_sound_device()) {
        return 0;
    }
    if (fuzz_write_file("music.wav", data, size) != 0) {
        return 0;
    }
    if (sys_music_play("music.wav") == 0) {
        static std::int16_t mix[2 * 2048];
        dsound_loopback_render(mix, 2048);
        sys_music_set_volume(0.5f);
        sys_music_stop();
    }
    fuzz_expect_fatal(kErrors);
    return 0;
}
