/*
 * Locates the format record and the first data chunk of a RIFF/WAVE image and returns pointers
 * into the caller's bytes, so the image must outlive the result.
 */
#include "host/winmm/WaveImage.h"

#include <cstring>

namespace {

// Joins single bytes, lowest first, so neither alignment nor the host's byte order matters.
uint32_t read_u32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool has_tag(const uint8_t* bytes, const char* tag) {
    return std::memcmp(bytes, tag, 4) == 0;
}

} // namespace

int host_wave_parse(const void* image, int size, WaveImage* wave) {
    constexpr uint32_t kFormatAt = 20;
    if (image == nullptr || wave == nullptr || size < static_cast<int>(kFormatAt)) {
        return -1;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    const uint32_t total = static_cast<uint32_t>(size);
    if (!has_tag(bytes, "RIFF") || !has_tag(bytes + 8, "WAVE") || !has_tag(bytes + 12, "fmt ")) {
        return -1;
    }
    const uint32_t formatSize = read_u32(bytes + 16);
    if (formatSize < HOST_WAVE_FORMAT_SIZE || formatSize > total - kFormatAt) {
        return -1;
    }
    // Sizes are compared against what is left, so no sum can wrap.
    uint32_t at = kFormatAt + formatSize;
    // The position never passes total, so the subtraction cannot wrap. With 44 bytes and a 16-byte
    // format record it starts at 36, leaving just room for the header of an empty data chunk.
    while (total - at >= 8) {
        const uint32_t chunkSize = read_u32(bytes + at + 4);
        const uint32_t left = total - at - 8;
        if (chunkSize > left) {
            return -1;
        }
        if (has_tag(bytes + at, "data")) {
            wave->format = bytes + kFormatAt;
            wave->formatSize = formatSize;
            wave->samples = bytes + at + 8;
            wave->sampleSize = chunkSize;
            return 0;
        }
        at += 8 + chunkSize;
    }
    return -1;
}
