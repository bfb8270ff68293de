/*
 * Turns the tail of a save file into checked records and packages. save_trailer_read takes the
 * version from the header, finds the trailer's length in the file's last bytes and loads the
 * trailer into out->bytes. A TrailerCursor then walks those bytes once, front to back: for version
 * 2 the records, the package count and the packages, for version 1 the packages alone. One refusal
 * on the way fails the whole read, which can leave out partly filled.
 */
#include "bindings/SaveTrailer.h"

#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"

#include <cstring>

namespace {

// Reads length bytes at position; false unless all of them arrive.
bool read_at(int handle, int position, void* target, int length) {
    if (sys_file_seek(handle, position) < 0) {
        return false;
    }
    // An empty read succeeds after the seek alone, so a trailer of length 0 never passes on the
    // null data() an empty vector may have.
    return length == 0 || sys_file_read(handle, target, length) == length;
}

// A cursor over the trailer's bytes that refuses to step past them.
class TrailerCursor {
public:
    explicit TrailerCursor(const std::vector<std::uint8_t>& bytes) : data(bytes) {}
    int left() const { return static_cast<int>(data.size()) - at; }
    bool word(std::uint32_t* value) {
        if (left() < 4) {
            return false;
        }
        *value = sys_read_u32le(data.data() + at);
        at += 4;
        return true;
    }
    // Steps over length bytes; false when fewer are left.
    bool skip(std::uint32_t length) {
        // Compared unsigned, before the cast below: a length of 0xFFFFFFFF is refused here instead
        // of becoming -1 and moving the cursor back.
        if (length > static_cast<std::uint32_t>(left())) {
            return false;
        }
        at += static_cast<int>(length);
        return true;
    }
    int position() const { return at; }

private:
    const std::vector<std::uint8_t>& data;
    int at = 0;
};

bool read_packages(TrailerCursor& cursor, std::uint32_t count, SaveTrailer* out) {
    // Each record takes at least 8 bytes: a count beyond that cannot fit.
    if (count > static_cast<std::uint32_t>(cursor.left()) / 8) {
        return false;
    }
    // The check above bounds this allocation by the trailer's size: 20 bytes left allow at most 2
    // packages.
    out->packages.resize(count);
    for (SaveTrailerPackage& package : out->packages) {
        std::uint32_t length = 0;
        if (!cursor.word(&package.savedIndex) || !cursor.word(&length)) {
            return false;
        }
        if (length == 0 || length > sizeof(package.name)) {
            return false;
        }
        const int from = cursor.position();
        // skip must run first: it proves that the name's last byte lies within the bytes before
        // that byte is looked at.
        if (!cursor.skip(length) || out->bytes[from + length - 1] != 0) {
            return false;
        }
        std::memcpy(package.name, out->bytes.data() + from, length);
    }
    return true;
}

bool read_records(TrailerCursor& cursor, SaveTrailer* out) {
    std::uint32_t count = 0;
    if (!cursor.word(&count) || count > static_cast<std::uint32_t>(cursor.left()) / 12) {
        return false;
    }
    out->records.resize(count);
    for (SaveTrailerRecord& record : out->records) {
        std::uint32_t length = 0;
        if (!cursor.word(&record.number) || !cursor.word(&record.type) || !cursor.word(&length)) {
            return false;
        }
        if (record.type == SAVE_RECORD_TEXTURE && length > 0) {
            record.descriptionAt = cursor.position();
            if (!cursor.skip(length)) {
                return false;
            }
            record.descriptionLength = static_cast<int>(length);
        }
    }
    return true;
}

// Reads the trailer's length bytes that end at end into out->bytes; the body
// is what lies between the header and them.
bool read_trailer_bytes(int handle, int end, std::uint32_t length, SaveTrailer* out) {
    // Callers have checked the size, so end is at least 8 and the difference is not negative. With
    // end 96 and length 40 the trailer starts at 56 and the body is 48 bytes.
    if (length > static_cast<std::uint32_t>(end - SAVE_HEADER_SIZE)) {
        return false;
    }
    const int start = end - static_cast<int>(length);
    out->bodyLength = start - SAVE_HEADER_SIZE;
    out->bytes.resize(length);
    return read_at(handle, start, out->bytes.data(), static_cast<int>(length));
}

} // namespace

int save_trailer_read(int handle, int size, SaveTrailer* out) {
    *out = SaveTrailer();
    std::uint8_t header[SAVE_HEADER_SIZE];
    if (size < SAVE_HEADER_SIZE || !read_at(handle, 0, header, SAVE_HEADER_SIZE)) {
        return -1;
    }
    out->version = header[SAVE_VERSION_AT];
    std::uint8_t words[8];
    if (out->version == 2) {
        if (size < SAVE_HEADER_SIZE + 4 || !read_at(handle, size - 4, words, 4) ||
            !read_trailer_bytes(handle, size - 4, sys_read_u32le(words), out)) {
            return -1;
        }
        TrailerCursor cursor(out->bytes);
        std::uint32_t packages = 0;
        if (!read_records(cursor, out) || !cursor.word(&packages) ||
            !read_packages(cursor, packages, out)) {
            return -1;
        }
        return 0;
    }
    if (out->version == 1) {
        // Version 1 ends in two words, the trailer's length and then the package count; version 2
        // keeps its count inside the trailer.
        if (size < SAVE_HEADER_SIZE + 8 || !read_at(handle, size - 8, words, 8) ||
            !read_trailer_bytes(handle, size - 8, sys_read_u32le(words), out)) {
            return -1;
        }
        TrailerCursor cursor(out->bytes);
        return read_packages(cursor, sys_read_u32le(words + 4), out) ? 0 : -1;
    }
    out->bodyLength = size - SAVE_HEADER_SIZE;
    return 0;
}
