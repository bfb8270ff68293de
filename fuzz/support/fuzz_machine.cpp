/*
 * Brings up the engine and the script machine as a pair and takes them down in reverse order. The
 * package the machine boots from is copied only on the first start of the process.
 */
#include "fuzz/support/fuzz_machine.h"

#include "fuzz/support/fuzz_engine.h"
#include "fuzz/support/fuzz_folder.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "script/runtime/JavaMachine.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Copies the demo's system package into the working folder once.
void place_system_package() {
    static bool placed = false;
    if (placed) {
        return;
    }
    void* bytes = nullptr;
    const int size = sys_file_read_all(VARNOK_DATA_DIR "/system.rpk", &bytes);
    // An empty package counts as a failure too: no machine could be started from it, so the
    // process ends.
    if (size <= 0 || fuzz_write_file("system.rpk", static_cast<const uint8_t*>(bytes),
                                     static_cast<size_t>(size)) != 0) {
        std::fprintf(stderr, "fuzz: cannot place %s\n", VARNOK_DATA_DIR "/system.rpk");
        std::abort();
    }
    sys_free(bytes);
    placed = true;
}

} // namespace

JavaMachine* fuzz_machine_start() {
    // The package has to be in place before bootstrap loads the system classes from it.
    place_system_package();
    fuzz_engine_start();
    auto* machine = new JavaMachine;
    machine->bootstrap();
    return machine;
}

void fuzz_machine_stop(JavaMachine* machine) {
    delete machine;
    fuzz_engine_stop();
}
