// JPEG streams read from memory (platform/sys_jpeg.h): libjpeg's decompressor
// reads the bytes through sys_jpeg_memory_source, header, every scanline and
// the end. libjpeg's errors are fatal in the game (sys_jpeg_error_exit reports
// the message, and libjpeg relies on its error exit never returning); here the
// error exit jumps back out of libjpeg instead, which ends only the input.
// What is fuzzed is the source: it must never read past the data, whatever
// the stream's markers, skips and cuts.

#include "fuzz/support/fuzz_jpeg.h"
#include "fuzz/support/fuzz_report.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Images larger than this are not decoded: their size alone is no fault of
// the source.
constexpr unsigned long kMaxPixels = 1UL << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    // An allocation of exactly the input's size, so a read past it is seen.
    auto* bytes = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (size > 0) {
        std::memcpy(bytes, data, size);
    }
    fuzz_jpeg_decodes(bytes, size, kMaxPixels);
    std::free(bytes);
    return 0;
}
