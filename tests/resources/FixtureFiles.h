#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ThreadFixtures.h"

// The fixtures the build makes (patterned files in data/, test packages in
// packages/) and the bytes the pattern generator writes.
inline std::string fixture_path(const std::string& relative) {
    return std::string(VARNOK_FIXTURE_DIR) + "/" + relative;
}

inline std::string pattern_path(int size) {
    return fixture_path("data/pattern_" + std::to_string(size) + ".bin");
}

// Byte i of a patterned file of size bytes (tests/fixtures/make_pattern.py).
inline std::vector<uint8_t> pattern_bytes(int size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    uint32_t seed = static_cast<uint32_t>(size % 251);
    for (uint32_t i = 0; i < static_cast<uint32_t>(size); ++i) {
        bytes[i] = static_cast<uint8_t>(7 * i + 13 * (i >> 8) + 29 * (i >> 16) + seed);
    }
    return bytes;
}

// Holds the asynchronous reader inside a completion until released, so that
// the requests queued meanwhile stay queued (or in flight).
class ReaderGate : public HoldGate {
public:
    static void hold(void* gate, int, void*, int) { static_cast<ReaderGate*>(gate)->enter(); }
};
