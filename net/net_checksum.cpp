#include "net/net_checksum.h"

std::uint32_t net_checksum(const std::uint8_t* bytes, int count) {
    std::uint32_t c = 1;
    for (int i = 0; i < count; ++i) {
        // x = (c ^ b) * 11 is at most 65791 * 11, so x = 65536 h + l with
        // h <= 11; as 65536 = -1 (mod 65537), x mod 65537 = l - h, plus 65537
        // when that is negative. No division on the checksum's chain.
        std::uint32_t x = (c ^ bytes[i]) * 11u;
        std::int32_t r =
            static_cast<std::int32_t>(x & 0xFFFFu) - static_cast<std::int32_t>(x >> 16);
        c = static_cast<std::uint32_t>(r < 0 ? r + 65537 : r);
    }
    return c;
}
