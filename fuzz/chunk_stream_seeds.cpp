// chunk_stream_seeds FOLDER: regions of patterned files, each input the
// region's offset, length and chunk size followed by the file.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool seed(const std::string& folder, const char* name, uint32_t offset, uint32_t length,
          uint16_t chunk, uint32_t fileSize) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : {offset, length}) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(uint8_t(v >> (8 * i)));
        }
    }
    bytes.push_back(uint8_t(chunk));
    bytes.push_back(uint8_t(chunk >> 8));
    for (uint32_t i = 0; i < fileSize; ++i) {
        bytes.push_back(uint8_t(i * 31 + i / 251));
    }
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "chunk_stream_seeds: cannot write %s/%s\n", folder.c_str(), name);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chunk_stream_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = seed(folder, "whole.bin", 0, 0, 255, 1000);
    ok = seed(folder, "exact_chunks.bin", 0, 512, 127, 512) && ok;
    ok = seed(folder, "middle.bin", 100, 300, 63, 600) && ok;
    ok = seed(folder, "past_end.bin", 500, 200, 99, 600) && ok;
    ok = seed(folder, "empty.bin", 0, 0, 0, 0) && ok;
    return ok ? 0 : 1;
}
