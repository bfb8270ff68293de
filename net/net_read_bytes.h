#pragma once

#include <cstdint>

// The bounded read of the network's byte messages: copies n bytes, or the
// available ones when fewer, from source to target and zero-fills the rest of
// the n. Result: the bytes copied (0 for n or available of 0 or less).
int net_read_bytes(void* target, int n, const std::uint8_t* source, int available);
