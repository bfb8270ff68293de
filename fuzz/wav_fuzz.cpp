// WAV files as a sound resource loads them: the file is read whole through the
// file layer into a 3-D sample slot of the sound layer (the RIFF/WAVE reader of
// host/winmm and the sample buffers of host/dsound, on the loopback device),
// which is freed again.

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "fuzz/support/fuzz_sound.h"
#include "platform/sys_sound_sample.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kErrors[] = {nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    // Samples are made on the sound device.
    if (!fuzz_sound_device()) {
        return 0;
    }
    if (fuzz_write_file("sound.wav", data, size) != 0) {
        return 0;
    }
    const int slot = sys_sound_load_sample("sound.wav", 4, 1);
    if (slot >= 0) {
        sys_sound_free_sample(slot);
    }
    fuzz_expect_fatal(kErrors);
    return 0;
}
