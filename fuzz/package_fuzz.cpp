// Resource packages (".rpk") as the game opens them: the bytes are the file
// "fuzz.rpk" in the working folder, registered with the resource engine and
// opened on first use, which builds a record for every directory entry and
// registers the packages it depends on. Every record is then loaded, with its
// data read at once or through a background read (the parity of the bytes'
// sum picks one, so that each input always takes the same path), and each
// type's loader reads its description or data from the package.

#include "fuzz/support/fuzz_engine.h"
#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"

#include <cstddef>
#include <cstdint>

namespace {

// The fatal errors the records of a package may end in.
const char* const kErrors[] = {"load: Undefined GameType Constructor!",
                               "unload: Undefined GameType Destructor!",
                               "unload: Undefined GameType Update method!",
                               "Fatal! Missing mesh file:",
                               "Fatal! Invalid mesh file:",
                               "Fatal! Cannot open .cfg file:",
                               nullptr};

void open_and_load(bool background) {
    fuzz_engine_start();
    const uint32_t index = res_engine.registerPackage("fuzz.rpk");
    if (index != RES_NO_PACKAGE && res_engine.packageOf(index << 16) != nullptr) {
        fuzz_engine_load_all(background);
    }
    fuzz_engine_stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (fuzz_write_file("fuzz.rpk", data, size) != 0) {
        return 0;
    }
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i) {
        sum += data[i];
    }
    open_and_load((sum & 1) != 0);
    fuzz_expect_fatal(kErrors);
    return 0;
}
