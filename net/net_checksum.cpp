#include "net/net_checksum.h"

std::uint32_t net_checksum(const std::uint8_t* bytes, int count) {
    std::uint32_t c = 1;
    for (int i = 0; i < count; ++i) {
        c = ((c ^ bytes[i]) * 11u) % 65537u;
    }
    return c;
}
