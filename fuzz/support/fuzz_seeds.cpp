/*
 * Gives the seed programs a common main and file writer, which share the program's name for their
 * messages.
 */
#include "fuzz/support/fuzz_seeds.h"

#include <cstdio>
#include <fstream>

namespace {

// Used until fuzz_seeds_main puts the last part of argv[0] here: "build/wav_seeds" becomes
// "wav_seeds".
std::string program = "seeds";

} // namespace

int fuzz_seeds_main(int argc, char** argv, bool (*write)(const std::string& folder)) {
    if (argc > 0 && argv[0] != nullptr) {
        program = argv[0];
        const size_t slash = program.rfind('/');
        if (slash != std::string::npos) {
            program = program.substr(slash + 1);
        }
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", program.c_str());
        return 2;
    }
    return write(argv[1]) ? 0 : 1;
}

bool fuzz_seed_write(const std::string& folder, const std::string& name,
                     const std::vector<uint8_t>& bytes) {
    // An older file of the same name is replaced. The folder must already exist, since ofstream
    // does not create it.
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s/%s\n", program.c_str(), folder.c_str(),
                     name.c_str());
        return false;
    }
    return true;
}
