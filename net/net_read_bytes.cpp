/*
 * Copies what is available, clamped to 0 through n, and zeroes the remainder: n 8 with 3 available
 * copies 3 bytes and clears 5.
 */
#include "net/net_read_bytes.h"

#include <cstring>

int net_read_bytes(void* target, int n, const std::uint8_t* source, int available) {
    if (n <= 0) {
        return 0;
    }
    int count = available < n ? available : n;
    if (count < 0) {
        count = 0;
    }
    auto* out = static_cast<std::uint8_t*>(target);
    if (count > 0) {
        std::memcpy(out, source, static_cast<std::size_t>(count));
    }
    std::memset(out + count, 0, static_cast<std::size_t>(n - count));
    return count;
}
