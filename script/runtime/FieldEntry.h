#pragma once

#include <cstdint>

// One field of a class's "FILD" table. Serialised as four u32 words in this
// order.
struct FieldEntry {
    static constexpr int kIoSize = 16;

    std::int32_t flags = 0;       // modifier bits; 0x08 static
    std::int32_t name = 0;        // Utf8 index
    std::int32_t descriptor = 0;  // Utf8 index
    std::int32_t initializer = 0; // 1-based position in the tree table, 0 none

    void ioWrite(std::uint8_t* buffer) const;
    void ioRead(const std::uint8_t* buffer);
};
