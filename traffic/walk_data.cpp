/*
 * Turns a walk network's letters into bytes and those bytes into a WalkData. traffic_walk_decode()
 * must run first, and its result is the length for traffic_walk_read(). The edge and neighbour
 * arrays are not copied, so the byte buffer must outlive the WalkData that points into it.
 */
#include "traffic/walk_data.h"

#include <cmath>
#include <cstring>

namespace {

// The letters of the unused leading u32.
constexpr int kHeaderLetters = 8;
// Origin, plane and edge count.
constexpr uint64_t kFixedSize = 24;

// Assembled byte by byte, so neither the host's byte order nor the alignment of the address
// matters.
uint32_t u32_at(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

int nibble_of(char letter) {
    return letter >= 'A' && letter <= 'P' ? letter - 'A' : -1;
}

} // namespace

float traffic_walk_f32(const uint8_t* at) {
    uint32_t raw = u32_at(at);
    float value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

int32_t traffic_walk_i32(const uint8_t* at) {
    return static_cast<int32_t>(u32_at(at));
}

int traffic_walk_decode(const char* text, uint8_t* out, int capacity) {
    int length = 0;
    int i = 0;
    // These letters are checked but yield no bytes. A shorter text ends here with length 0, which
    // the reader rejects.
    for (; text[i] != 0 && i < kHeaderLetters; ++i) {
        if (nibble_of(text[i]) < 0) {
            return -1;
        }
    }
    for (; text[i] != 0; i += 2) {
        int high = nibble_of(text[i]);
        if (high < 0) {
            return -1;
        }
        if (text[i + 1] == 0) {
            break; // a dangling letter
        }
        int low = nibble_of(text[i + 1]);
        if (low < 0 || length == capacity) {
            return -1;
        }
        // "BC" gives nibbles 1 and 2, so the byte 0x12.
        out[length++] = static_cast<uint8_t>(high << 4 | low);
    }
    return length;
}

int traffic_walk_read(const uint8_t* bytes, int length, WalkData* out) {
    uint64_t size = length > 0 ? static_cast<uint64_t>(length) : 0;
    if (size < kFixedSize) {
        return -1;
    }
    out->originX = traffic_walk_f32(bytes);
    out->originZ = traffic_walk_f32(bytes + 4);
    out->planeA = traffic_walk_f32(bytes + 8);
    out->planeB = traffic_walk_f32(bytes + 12);
    out->planeC = traffic_walk_f32(bytes + 16);
    out->edgeCount = u32_at(bytes + 20);
    // Computed in 64 bits, since a large edge count times 20 would wrap in 32 and pass the size
    // check. One edge and no neighbours need 24 + 20 + 4 = 48 bytes.
    uint64_t counted = kFixedSize + uint64_t{out->edgeCount} * TRAFFIC_WALK_EDGE_SIZE;
    if (counted + 4 > size) {
        return -1;
    }
    out->edges = bytes + kFixedSize;
    out->neighbourCount = u32_at(bytes + counted);
    out->neighbours = bytes + counted + 4;
    if (counted + 4 + uint64_t{out->neighbourCount} * 4 > size) {
        return -1;
    }
    for (int f = 0; f < 5; ++f) {
        if (!std::isfinite(traffic_walk_f32(bytes + 4 * f))) {
            return -1;
        }
    }
    // Runs after the size checks, which keep these reads inside the buffer. Only the four
    // coordinates are tested; the fifth field is an integer key.
    for (uint32_t e = 0; e < out->edgeCount; ++e) {
        for (int f = 0; f < 4; ++f) {
            if (!std::isfinite(traffic_walk_f32(out->edges + e * TRAFFIC_WALK_EDGE_SIZE + 4 * f))) {
                return -1;
            }
        }
    }
    return 0;
}
