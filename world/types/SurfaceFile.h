#pragma once

#include <cstddef>
#include <cstdint>

// A ground's surface file: the names of the collision surfaces its triangles
// select by material index. Layout, little-endian: u32 surface count at
// offset 0, u32 record size at offset 4, and the NUL-terminated name of
// surface i at offset 12 + i x record size; nothing else is read. Names are
// read only when a record holds more than 4 bytes.
//
// The bytes are the caller's and must outlive the reader. Game thread only.
struct SurfaceFile {
    const uint8_t* data = nullptr;
    uint32_t count = 0;
    uint32_t recordSize = 0;

    // Takes size bytes as a surface file. False, with count 0, when they do
    // not make one: shorter than 12 + count x max(record size, 1) bytes, a
    // count of 0, or a name that is read and has no NUL before the end.
    bool read(const uint8_t* bytes, size_t size);
    // True when surface index is named "telek" (without regard to case) and
    // its record is long enough for its name to be read.
    bool isTelek(uint32_t index) const;
};
