// chunk_stream_seeds FOLDER: regions of patterned files, each input the
// region's offset, length and chunk size followed by the file.

#include "fuzz/support/fuzz_seeds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool seed(const std::string& folder, const char* name, uint32_t offset, uint32_t length,
          uint16_t chunk, uint32_t fileSize) {
    std::vector<uint8_t> bytes;
    // Low byte first, which is how the fuzz target puts the two numbers together again.
    for (uint32_t v : {offset, length}) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(uint8_t(v >> (8 * i)));
        }
    }
    bytes.push_back(uint8_t(chunk));
    bytes.push_back(uint8_t(chunk >> 8));
    // The added i / 251 keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1, so misplaced data shows.
    for (uint32_t i = 0; i < fileSize; ++i) {
        bytes.push_back(uint8_t(i * 31 + i / 251));
    }
    return fuzz_seed_write(folder, name, bytes);
}

// The target adds 1 to the stored chunk size, so 127 becomes 128 and 512 bytes fill exactly four
// chunks. In past_end.bin the region ends at 700 in a file of 600.
bool write_seeds(const std::string& folder) {
    bool ok = seed(folder, "whole.bin", 0, 0, 255, 1000);
    ok = seed(folder, "exact_chunks.bin", 0, 512, 127, 512) && ok;
    ok = seed(folder, "middle.bin", 100, 300, 63, 600) && ok;
    ok = seed(folder, "past_end.bin", 500, 200, 99, 600) && ok;
    ok = seed(folder, "empty.bin", 0, 0, 0, 0) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    return fuzz_seeds_main(argc, argv, write_seeds);
}
