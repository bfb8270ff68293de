/*
 * Stores and restores a method record as five little-endian words, leaving the fields filled at
 * run time out of the stored form.
 */
#include "script/runtime/MethodEntry.h"

#include "platform/sys_byteorder.h"
#include "script/runtime/Signature.h"

MethodEntry::~MethodEntry() {
    delete parsedSignature;
}

// The buffer must hold kIoSize bytes, as the last word covers bytes 16 to 19.
void MethodEntry::ioWrite(std::uint8_t* buffer) const {
    sys_write_u32le(buffer, static_cast<std::uint32_t>(flags));
    sys_write_u32le(buffer + 4, static_cast<std::uint32_t>(name));
    sys_write_u32le(buffer + 8, static_cast<std::uint32_t>(signature));
    sys_write_u32le(buffer + 12, static_cast<std::uint32_t>(code));
    sys_write_u32le(buffer + 16, static_cast<std::uint32_t>(locals));
}

// Offsets must match ioWrite. The casts preserve negative values, so -1 survives the round trip.
void MethodEntry::ioRead(const std::uint8_t* buffer) {
    flags = static_cast<std::int32_t>(sys_read_u32le(buffer));
    name = static_cast<std::int32_t>(sys_read_u32le(buffer + 4));
    signature = static_cast<std::int32_t>(sys_read_u32le(buffer + 8));
    code = static_cast<std::int32_t>(sys_read_u32le(buffer + 12));
    locals = static_cast<std::int32_t>(sys_read_u32le(buffer + 16));
}
