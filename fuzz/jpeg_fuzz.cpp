// JPEG streams read from memory (platform/sys_jpeg.h): libjpeg's decompressor
// reads the bytes through sys_jpeg_memory_source, header, every scanline and
// the end. libjpeg's errors are fatal in the game (sys_jpeg_error_exit reports
// the message, and libjpeg relies on its error exit never returning); here the
// error exit jumps back out of libjpeg instead, which ends only the input.
// What is fuzzed is the source: it must never read past the data, whatever
// the stream's markers, skips and cuts.

#include "fuzz/support/fuzz_report.h"
#include "platform/sys_jpeg.h"

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Images larger than this are not decoded: their size alone is no fault of
// the source.
constexpr unsigned long kMaxPixels = 1UL << 22;

struct FuzzErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jump_back(j_common_ptr object) {
    std::longjmp(reinterpret_cast<FuzzErrors*>(object->err)->back, 1);
}

void no_output(j_common_ptr) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    // An allocation of exactly the input's size, so a read past it is seen.
    auto* bytes = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (size > 0) {
        std::memcpy(bytes, data, size);
    }
    jpeg_decompress_struct decompressor;
    FuzzErrors errors;
    decompressor.err = sys_jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    errors.manager.output_message = no_output;
    std::vector<JSAMPLE> row;
    if (setjmp(errors.back) == 0) {
        jpeg_create_decompress(&decompressor);
        sys_jpeg_memory_source(&decompressor, bytes, static_cast<int>(size));
        jpeg_read_header(&decompressor, TRUE);
        if (static_cast<unsigned long>(decompressor.image_width) * decompressor.image_height <=
            kMaxPixels) {
            jpeg_start_decompress(&decompressor);
            row.resize(static_cast<size_t>(decompressor.output_width) *
                       decompressor.output_components);
            while (decompressor.output_scanline < decompressor.output_height) {
                JSAMPROW rows[1] = {row.data()};
                jpeg_read_scanlines(&decompressor, rows, 1);
            }
            jpeg_finish_decompress(&decompressor);
        }
    }
    jpeg_destroy_decompress(&decompressor);
    std::free(bytes);
    return 0;
}
