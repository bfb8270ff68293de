// Script sources as the machine compiles them: the bytes are the source
// "scripts\src\Fuzz.java" of the class "scripts\Fuzz", which a bootstrapped
// machine compiles (scanner, parser, code generation with its field lookups
// and class loading, the class file written), as a game type's "script" line
// makes it do. The folder is emptied after each input.

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_machine.h"
#include "fuzz/support/fuzz_report.h"
#include "platform/sys_file.h"
#include "script/runtime/JavaMachine.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace {

// The compiler's and the class loader's fatal errors ("!" and the message).
const char* const kErrors[] = {"!", nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (fuzz_write_file("scripts/src/Fuzz.java", data, size) != 0) {
        return 0;
    }
    JavaMachine* machine = fuzz_machine_start();
    if (fuzz_fatal_count() == 0) {
        char path[] = "scripts\\Fuzz";
        machine->compileSource(path);
    }
    fuzz_machine_stop(machine);
    // Through the file layer, so that it keeps no copy of a file that is gone.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("scripts", ignored)) {
        if (entry.is_regular_file(ignored)) {
            sys_file_delete(entry.path().c_str());
        }
    }
    std::filesystem::remove_all("scripts", ignored);
    fuzz_expect_fatal(kErrors);
    return 0;
}
