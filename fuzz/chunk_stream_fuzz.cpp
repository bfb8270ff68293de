// The chunked stream reader through which mesh and texture files are read:
// the first 10 bytes of the input are the region's offset and length (u32
// each, little-endian; length 0 reads to the end) and the chunk size (u16,
// taken as 1 to 4096 and large enough for at most 32 chunks of the file, so
// that small inputs cross chunk borders), the rest is
// the file "stream.bin" in the working folder. The region is read whole, step
// by step as a loader does, and must arrive as the file holds it, or fail
// when the file does not hold it.

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "platform/sys_clock.h"
#include "resources/ChunkStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const kErrors[] = {nullptr};

void collect(void* user, const uint8_t* bytes, int length, int) {
    auto* got = static_cast<std::vector<uint8_t>*>(user);
    got->insert(got->end(), bytes, bytes + length);
}

uint32_t u32_at(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) {
        return 0;
    }
    fuzz_begin_input();
    const uint32_t offset = u32_at(data);
    const uint32_t length = u32_at(data + 4);
    const uint8_t* file = data + 10;
    const size_t fileSize = size - 10;
    // At most about 32 chunks: each is a round trip to the reader thread.
    int chunkSize = 1 + (int(data[8]) | int(data[9]) << 8) % 4096;
    if (fileSize / size_t(chunkSize) > 32) {
        chunkSize = int(fileSize / 32) + 1;
    }
    if (fuzz_write_file("stream.bin", file, fileSize) != 0) {
        return 0;
    }
    ChunkStream stream;
    std::vector<uint8_t> got;
    int result = 0;
    if (stream.open("stream.bin", chunkSize, offset, length) == 1) {
        while ((result = stream.readStep(collect, &got)) == 0) {
            sys_os_sleep(0);
        }
    }
    stream.close();
    // A region the file holds arrives whole; one it does not fails. Length 0
    // runs from the offset to the end of the file, which past the end is
    // nothing.
    const uint64_t start = length == 0 && offset > fileSize ? fileSize : offset;
    const uint64_t end = length == 0 ? fileSize : uint64_t(offset) + length;
    const bool inside = start <= fileSize && end <= fileSize;
    const bool whole = result == 1 && inside && got.size() == end - start &&
                       (got.empty() || std::memcmp(got.data(), file + start, got.size()) == 0);
    if (result == 1 ? !whole : (result == -1 && inside)) {
        std::fprintf(stderr, "fuzz: region %u+%u of %zu bytes read as %d with %zu bytes\n", offset,
                     length, fileSize, result, got.size());
        std::abort();
    }
    fuzz_expect_fatal(kErrors);
    return 0;
}
