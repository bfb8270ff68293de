// Save files as File.open reads them: the bytes are the file "fuzz.sav" in
// the working folder, opened for reading by a FileState, which checks the
// trailer, recreates its meshes and textures under the two save-file parents
// and registers its packages; then the body is read as the script would,
// ints, strings and resource ids in turn, past its end, and the state closed.

#include "bindings/FileState.h"
#include "fuzz/support/fuzz_engine.h"
#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kErrors[] = {"!ERROR! Unsaved resource!", nullptr};

// More reads than a small input's body holds, so its end is reached.
constexpr int kReads = 96;

void open_and_read() {
    fuzz_engine_start();
    {
        ResourceRef textures;
        ResourceRef meshes;
        FileState state;
        if (state.open("fuzz.sav", FILE_STATE_READ, textures, meshes) == 1) {
            for (int i = 0; i < kReads; ++i) {
                const char* text = nullptr;
                int length = 0;
                switch (i % 3) {
                case 0:
                    state.readValue();
                    break;
                case 1:
                    state.readString(&text, &length);
                    break;
                default:
                    state.readResourceId();
                    break;
                }
            }
        }
        state.close();
    }
    fuzz_engine_stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (fuzz_write_file("fuzz.sav", data, size) != 0) {
        return 0;
    }
    open_and_read();
    fuzz_expect_fatal(kErrors);
    return 0;
}
