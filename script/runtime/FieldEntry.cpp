/*
 * Converts a field record to and from 16 little-endian bytes, with both methods using the same
 * offsets.
 */
#include "script/runtime/FieldEntry.h"

#include "platform/sys_byteorder.h"

void FieldEntry::ioWrite(std::uint8_t* buffer) const {
    sys_write_u32le(buffer, static_cast<std::uint32_t>(flags));
    sys_write_u32le(buffer + 4, static_cast<std::uint32_t>(name));
    sys_write_u32le(buffer + 8, static_cast<std::uint32_t>(descriptor));
    sys_write_u32le(buffer + 12, static_cast<std::uint32_t>(initializer));
}

// The casts keep negative values intact: -1 is stored as 0xFFFFFFFF and reads back as -1. The
// buffer must hold kIoSize bytes.
void FieldEntry::ioRead(const std::uint8_t* buffer) {
    flags = static_cast<std::int32_t>(sys_read_u32le(buffer));
    name = static_cast<std::int32_t>(sys_read_u32le(buffer + 4));
    descriptor = static_cast<std::int32_t>(sys_read_u32le(buffer + 8));
    initializer = static_cast<std::int32_t>(sys_read_u32le(buffer + 12));
}
