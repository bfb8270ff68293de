// Multi-level texture files as a texture object loads them at once: the
// header, the level records one after another, each record's colour and
// alpha JPEG streams decoded into the level's pixels (no device: nothing is
// uploaded, so every level is read). libjpeg's errors are fatal in the game,
// and libjpeg relies on its error exit never returning, so inputs whose
// streams libjpeg refuses are decoded here first and left out; the JPEG
// source itself has its own target (jpeg_fuzz).

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_jpeg.h"
#include "fuzz/support/fuzz_report.h"
#include "platform/sys_byteorder.h"
#include "render/RenderTexture.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kErrors[] = {nullptr};
constexpr unsigned long kMaxPixels = 1UL << 20;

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
        if (colour > 0 &&
            (!fuzz_jpeg_decodes(data + at + 20, colour, kMaxPixels) ||
             (alpha > 0 && !fuzz_jpeg_decodes(data + at + 20 + colour, alpha, kMaxPixels)))) {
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
