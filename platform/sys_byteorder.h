#pragma once

#include <cstdint>

// Little-endian 16- and 32-bit values at any alignment. These are the only place where
// the binary formats of the system turn bytes into numbers and back.

void sys_write_u16le(void* target, std::uint16_t value);
void sys_write_u32le(void* target, std::uint32_t value);
void sys_write_f32le(void* target, float value);
std::uint16_t sys_read_u16le(const void* source);
std::uint32_t sys_read_u32le(const void* source);
float sys_read_f32le(const void* source);
