// Multi-level texture files as a texture object loads them at once: the
// header, the level records one after another, each record's colour and
// alpha JPEG streams decoded into the level's pixels (no device: nothing is
// uploaded, so every level is read). libjpeg's errors are fatal in the game,
// and libjpeg relies on its error exit never returning, so inputs whose
// streams libjpeg refuses are decoded here first and left out; the JPEG
// source itself has its own target (jpeg_fuzz).

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_jpeg.h"
#include "render/RenderTexture.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const char* const kErrors[] = {nullptr};
constexpr unsigned long kMaxPixels = 1UL << 20;

struct FuzzErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jump_back(j_common_ptr object) {
    std::longjmp(reinterpret_cast<FuzzErrors*>(object->err)->back, 1);
}

void no_output(j_common_ptr) {}

// Whether libjpeg decodes the stream to its end without an error, and it is
// small enough to be no fault of its size.
bool decodes(const uint8_t* data, uint32_t size) {
    jpeg_decompress_struct decompressor;
    FuzzErrors errors;
    decompressor.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    errors.manager.output_message = no_output;
    bool good = false;
    std::vector<JSAMPLE> row;
    if (setjmp(errors.back) == 0) {
        jpeg_create_decompress(&decompressor);
        sys_jpeg_memory_source(&decompressor, data, static_cast<int>(size));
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
            good = true;
        }
    }
    jpeg_destroy_decompress(&decompressor);
    return good;
}

// Walks the level records as the loader does and decodes every stream it
// would; false when one of them would reach libjpeg's error exit.
bool streams_decode(const uint8_t* data, size_t size) {
    if (size < 16) {
        return true;
    }
    uint32_t levels = sys_read_u32le(data + 4);
    uint64_t at = 16;
    for (uint32_t level = 0; level < levels && level < 32 && at + 20 <= size; ++level) {
        uint32_t payload = sys_read_u32le(data + at);
        uint32_t colour = sys_read_u32le(data + at + 4);
        uint32_t alpha = sys_read_u32le(data + at + 8);
        if (at + 20 + payload > size || uint64_t(colour) + alpha > payload) {
            return true;
        }
        if (colour > 0 && (!decodes(data + at + 20, colour) ||
                           (alpha > 0 && !decodes(data + at + 20 + colour, alpha)))) {
            return false;
        }
        at += 20 + payload;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (!streams_decode(data, size) || fuzz_write_file("fuzz.ptx", data, size) != 0) {
        return 0;
    }
    RenderTexture texture(RND_TEXTURE_LEVELS, 1);
    texture.requestDetail("fuzz.ptx", 1.0f, 0);
    texture.requestDetail("fuzz.ptx", 0.0f, 0);
    fuzz_expect_fatal(kErrors);
    return 0;
}
