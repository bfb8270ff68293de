// vmrun FOLDER CLASS: compiles the ".java" sources of FOLDER with the demo's
// system classes into a package in a fresh working folder, and runs
// CLASS.main(null) on a script thread of a machine on that package, ticking
// it until no thread can run. Only the "Script log" channel reaches standard
// output. Exit status 0; a compile or run-time error ends the program with
// status 255 and its "!" message on standard error.

#include "host/host_log_sink.h"
#include "resources/ResourceEngine.h"
#include "tools/scriptpack/scriptpack_build.h"
#include "tools/vmrun/VmrunGameType.h"
#include "tools/vmrun/vmrun_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path& work_folder() {
    static fs::path folder;
    return folder;
}

// Runs on every exit, the fatal ones included.
void remove_work_folder() {
    std::fflush(stdout);
    std::error_code failure;
    if (!work_folder().empty()) {
        fs::current_path(work_folder().parent_path(), failure);
        fs::remove_all(work_folder(), failure);
    }
}

void write_stdout(const char* text, void*) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// A new empty folder below the system's temporary folder.
bool make_work_folder() {
    std::error_code failure;
    fs::path base = fs::temp_directory_path(failure);
    std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof(name), "vmrun-%016llx",
                      static_cast<unsigned long long>(random()));
        if (fs::create_directory(base / name, failure)) {
            work_folder() = base / name;
            return true;
        }
    }
    return false;
}

int refuse(const std::string& message) {
    std::fprintf(stderr, "vmrun: %s\n", message.c_str());
    return 255;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vmrun FOLDER CLASS\n");
        return 2;
    }
    std::error_code failure;
    fs::path folder = fs::absolute(argv[1], failure);
    if (failure || !fs::is_directory(folder)) {
        return refuse(std::string("no folder ") + argv[1]);
    }
    if (!make_work_folder()) {
        return refuse("cannot make a working folder");
    }
    std::atexit(remove_work_folder);
    std::string message;
    int built = vmrun_build_package(folder.string(), work_folder().string(), &message);
    if (built == SCRIPTPACK_COMPILE_FAILED) {
        return 255;
    }
    if (built < 0) {
        return refuse(message);
    }
    host_log_set_sink("Script log", write_stdout, nullptr);
    res_engine.init();
    vmrun_game_types_install();
    vmrun_game_types_load("system.rpk");
    JavaMachine* machine = vmrun_machine();
    int started = vmrun_start_main(machine, argv[2]);
    if (started == 0) {
        vmrun_until_idle(machine);
    }
    // The machine's closing line breaks are not the program's output.
    host_log_set_sink("Script log", nullptr, nullptr);
    vmrun_finish(machine);
    res_engine.deinit();
    vmrun_game_types_remove();
    return started == 0 ? 0 : refuse(std::string("cannot call ") + argv[2] + ".main");
}
