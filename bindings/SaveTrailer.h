#pragma once

// The trailer of a save file being read (FileState.h gives the layouts),
// checked whole before anyone acts on it: every count, length and name is
// held against the trailer's bytes, and the trailer against the file.

#include <cstdint>
#include <vector>

struct SaveTrailerRecord {
    std::uint32_t number = 0;
    std::uint32_t type = 0;
    // A texture's description: its place in SaveTrailer::bytes (length 0
    // for none; other types carry no payload).
    int descriptionAt = 0;
    int descriptionLength = 0;
};

struct SaveTrailerPackage {
    std::uint32_t savedIndex = 0;
    // The name within its 256-byte field, terminator included.
    char name[256] = {};
};

struct SaveTrailer {
    int version = 0;
    // The bytes between the 8-byte header and the trailer.
    int bodyLength = 0;
    std::vector<SaveTrailerRecord> records;
    std::vector<SaveTrailerPackage> packages;
    // The trailer's bytes as read.
    std::vector<std::uint8_t> bytes;
};

// The record types a save file holds.
constexpr std::uint32_t SAVE_RECORD_MESH = 5;
constexpr std::uint32_t SAVE_RECORD_TEXTURE = 7;
// The header's size and the place of its version byte.
constexpr int SAVE_HEADER_SIZE = 8;
constexpr int SAVE_VERSION_AT = 6;

// Reads the header and the trailer of the size-byte file open under handle.
// Version 2 and version 1 trailers are read and checked; any other version
// byte gives a body of everything after the header and no records. 0 on
// success; -1 when the file is shorter than its header or its trailer, or a
// record, count, length or name does not fit (a name must end in its zero
// within 256 bytes), or a read fails.
int save_trailer_read(int handle, int size, SaveTrailer* out);
