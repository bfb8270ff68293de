/*
 * Runs a whole libjpeg decode under one setjmp, so an error at any stage lands back in the
 * function, which then destroys the decompressor on both paths and reports the failure as false.
 */
#include "fuzz/support/fuzz_jpeg.h"

#include "platform/sys_jpeg.h"

#include <csetjmp>
#include <vector>

namespace {

struct FuzzErrors {
    // Has to stay the first member: jump_back casts the jpeg_error_mgr pointer that libjpeg holds
    // to FuzzErrors in order to reach the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jump_back(j_common_ptr object) {
    std::longjmp(reinterpret_cast<FuzzErrors*>(object->err)->back, 1);
}

void no_output(j_common_ptr) {}

} // namespace

bool fuzz_jpeg_decodes(const std::uint8_t* data, std::size_t size, unsigned long maxPixels) {
    jpeg_decompress_struct decompressor;
    FuzzErrors errors;
    decompressor.err = sys_jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    errors.manager.output_message = no_output;
    bool good = false;
    // Declared outside the jump: nothing with a destructor is crossed.
    std::vector<JSAMPLE> row;
    if (setjmp(errors.back) == 0) {
        jpeg_create_decompress(&decompressor);
        sys_jpeg_memory_source(&decompressor, data, static_cast<int>(size));
        jpeg_read_header(&decompressor, TRUE);
        // A larger image skips the decode and leaves good false, the same answer as a refused
        // stream.
        if (static_cast<unsigned long>(decompressor.image_width) * decompressor.image_height <=
            maxPixels) {
            jpeg_start_decompress(&decompressor);
            // Room for one scanline of interleaved samples: 640 pixels of 3 components take 1920
            // entries.
            row.resize(static_cast<std::size_t>(decompressor.output_width) *
                       decompressor.output_components);
            while (decompressor.output_scanline < decompressor.output_height) {
                JSAMPROW rows[1] = {row.data()};
                jpeg_read_scanlines(&decompressor, rows, 1);
            }
            jpeg_finish_decompress(&decompressor);
            good = true;
        }
    }
    jpeg_destroy_decompress(&decompressor);
    return good;
}
