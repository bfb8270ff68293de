#include "fuzz/support/fuzz_folder.h"

#include "platform/sys_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string folder;

// The fuzzer's options that name files or folders (seed_inputs a list of them).
const char* const kPathOptions[] = {
    "artifact_prefix",    "exact_artifact_path", "dict", "seed_inputs",
    "merge_control_file", "features_dir",        nullptr};

std::string absolute(const std::string& start, const std::string& path) {
    return path.empty() || path[0] == '/' ? path : start + "/" + path;
}

std::string absolute_list(const std::string& start, const std::string& list) {
    std::string result;
    size_t at = 0;
    while (at <= list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        if (!result.empty()) {
            result += ",";
        }
        result += absolute(start, list.substr(at, comma - at));
        at = comma + 1;
    }
    return result;
}

// One argument with the paths it names made absolute from start.
std::string absolute_argument(const std::string& start, const std::string& argument) {
    if (argument.empty() || argument[0] != '-') {
        return absolute(start, argument);
    }
    for (const char* const* option = kPathOptions; *option != nullptr; ++option) {
        const std::string name = std::string("-") + *option + "=";
        if (argument.compare(0, name.size(), name) == 0) {
            const std::string value = argument.substr(name.size());
            return name + (std::strcmp(*option, "seed_inputs") == 0 ? absolute_list(start, value)
                                                                    : absolute(start, value));
        }
    }
    return argument;
}

void remove_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

const char* fuzz_folder() {
    if (!folder.empty()) {
        return folder.c_str();
    }
    // A folder in memory when there is one: every input is a file written and
    // read again, which on a disk costs more than the reader itself.
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || *base == 0) {
        base = std::filesystem::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0
                   ? "/dev/shm"
                   : "/tmp";
    }
    std::string pattern = std::string(base) + "/varnok-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
        std::perror("fuzz: working folder");
        std::abort();
    }
    folder = pattern;
    std::atexit(remove_folder);
    return folder.c_str();
}

int fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
    fuzz_folder();
    if (size > 0x7FFFFFFF) {
        return -1;
    }
    const int length = static_cast<int>(size);
    return sys_file_save(name, data, length) == length ? 0 : -1;
}

// The fuzzer reads its corpus and writes its findings after the target has
// moved into the working folder, so every path it is given is made absolute
// first; findings land in the starting folder unless an artifact prefix says
// otherwise.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    char* here = getcwd(nullptr, 0);
    const std::string start = here != nullptr ? here : ".";
    std::free(here);
    bool hasPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        const std::string argument = (*argv)[i];
        hasPrefix = hasPrefix || argument.compare(0, 17, "-artifact_prefix=") == 0;
        arguments.push_back(i == 0 ? argument : absolute_argument(start, argument));
    }
    if (!hasPrefix) {
        arguments.push_back("-artifact_prefix=" + start + "/");
    }
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
    fuzz_folder();
    return 0;
}
