/*
 * Holds one pool constant and converts its payload to and from bytes. ioSize, ioWrite and ioRead
 * must agree on the layout for each tag, and the tag has to be set before reading because it
 * selects that layout.
 */
#include "script/runtime/PoolEntry.h"

#include "platform/sys_byteorder.h"
#include "platform/sys_memory.h"

#include <cstring>

PoolEntry::PoolEntry(int entryTag) : tag(entryTag) {}

PoolEntry::~PoolEntry() {
    sys_free(text);
}

// The new copy is made before the old text is freed, so a failed allocation leaves the entry
// unchanged.
int PoolEntry::setText(const char* source, int length) {
    char* copy = static_cast<char*>(sys_alloc(length + 1));
    if (copy == nullptr) {
        return -1;
    }
    if (length > 0) {
        std::memcpy(copy, source, static_cast<unsigned>(length));
    }
    copy[length] = 0;
    sys_free(text);
    text = copy;
    b = length;
    return 0;
}

// Accepts 0 to 5 and 7.
bool PoolEntry::isKnownTag(std::uint32_t value) {
    return value <= CPN_FIELDREF || value == CPN_NAMETYPE;
}

int PoolEntry::ioSize() const {
    switch (tag) {
    case CPN_UTF8:
        // Four bytes of length plus one terminator: "abc" takes 8 bytes.
        return b + 5;
    case CPN_INTEGER:
    case CPN_FLOAT:
        return 4;
    default:
        return 8;
    }
}

// Does no bounds check, so the buffer needs room for ioSize() bytes.
int PoolEntry::ioWrite(std::uint8_t* buffer) const {
    switch (tag) {
    case CPN_UTF8:
        sys_write_u32le(buffer, static_cast<std::uint32_t>(b));
        if (b > 0) {
            std::memcpy(buffer + 4, text, static_cast<unsigned>(b));
        }
        buffer[4 + b] = 0;
        break;
    case CPN_INTEGER:
    case CPN_FLOAT:
        sys_write_u32le(buffer, static_cast<std::uint32_t>(a));
        break;
    case CPN_RESREF:
        // The package comes first in the file.
        sys_write_u32le(buffer, static_cast<std::uint32_t>(b));
        sys_write_u32le(buffer + 4, static_cast<std::uint32_t>(a));
        break;
    default:
        sys_write_u32le(buffer, static_cast<std::uint32_t>(a));
        sys_write_u32le(buffer + 4, static_cast<std::uint32_t>(b));
        break;
    }
    return ioSize();
}

int PoolEntry::ioRead(const std::uint8_t* buffer, int available) {
    if (tag == CPN_UTF8) {
        // Must precede the subtraction below, which would otherwise go negative and turn into a
        // huge unsigned limit.
        if (available < 5) {
            return IO_TRUNCATED;
        }
        std::uint32_t length = sys_read_u32le(buffer);
        // With 8 bytes available a length of up to 3 is accepted.
        if (length > static_cast<std::uint32_t>(available - 5)) {
            return IO_TRUNCATED;
        }
        if (setText(reinterpret_cast<const char*>(buffer + 4), static_cast<int>(length)) != 0) {
            return IO_DAMAGED;
        }
        return static_cast<int>(length) + 5;
    }
    int size = ioSize();
    if (available < size) {
        return IO_TRUNCATED;
    }
    std::int32_t first = static_cast<std::int32_t>(sys_read_u32le(buffer));
    std::int32_t second = size == 8 ? static_cast<std::int32_t>(sys_read_u32le(buffer + 4)) : 0;
    // Undoes the swapped order in which ioWrite stores a resource reference.
    if (tag == CPN_RESREF) {
        b = first;
        a = second;
    } else {
        a = first;
        b = second;
    }
    // A field reference is resolved anew in every run.
    c = -1;
    return size;
}
