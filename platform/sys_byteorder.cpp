/*
 * Splits and joins values with shifts, so the byte order is the same on every host: 0x1234 is
 * stored as 0x34, 0x12. Floats travel as their 32-bit patterns through the integer functions.
 */
#include "platform/sys_byteorder.h"

#include <cstring>

void sys_write_u16le(void* target, std::uint16_t value) {
    auto* p = static_cast<unsigned char*>(target);
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

void sys_write_u32le(void* target, std::uint32_t value) {
    auto* p = static_cast<unsigned char*>(target);
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

void sys_write_f32le(void* target, float value) {
    std::uint32_t bits;
    // Copying the bytes keeps the exact bit pattern, where a cast would convert the number.
    std::memcpy(&bits, &value, 4);
    sys_write_u32le(target, bits);
}

std::uint16_t sys_read_u16le(const void* source) {
    const auto* p = static_cast<const unsigned char*>(source);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t sys_read_u32le(const void* source) {
    const auto* p = static_cast<const unsigned char*>(source);
    // Widened before shifting: a top byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float sys_read_f32le(const void* source) {
    std::uint32_t bits = sys_read_u32le(source);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
