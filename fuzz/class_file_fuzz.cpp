// Compiled script classes as the machine loads them: the bytes are a class
// stream ({tag, size, data} chunks "TUFA", "CONS", "FILD", "MTHD", "CLSS",
// "TREE"), as a script resource's "KCLA" chunk carries it, handed to a
// bootstrapped machine, which reads the chunks, checks the records, builds
// each class (loading its superclass) and runs its static initialisers.

#include "fuzz/support/fuzz_machine.h"
#include "fuzz/support/fuzz_report.h"
#include "script/runtime/JavaMachine.h"

#include <cstddef>
#include <cstdint>

namespace {

// The machine's fatal errors ("!" and the message).
const char* const kErrors[] = {"!", nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (size > 0x7FFFFFFF) {
        return 0;
    }
    JavaMachine* machine = fuzz_machine_start();
    if (fuzz_fatal_count() == 0) {
        machine->addClass(data, static_cast<int>(size));
    }
    fuzz_machine_stop(machine);
    fuzz_expect_fatal(kErrors);
    return 0;
}
