#include "net/net_message_id.h"

namespace {

constexpr int kIdModulus = 65533;

// a mod kIdModulus in 0 to kIdModulus - 1, for any sign of a.
int id_mod(int a) {
    int r = a % kIdModulus;
    return r < 0 ? r + kIdModulus : r;
}

} // namespace

std::uint16_t net_next_message_id(std::uint16_t id) {
    return id >= 0xFFFC ? 1 : static_cast<std::uint16_t>(id + 1);
}

bool net_message_id_is_new(std::uint16_t id, std::uint16_t lastAccepted) {
    return id_mod(lastAccepted + kIdModulus - id) > 32765;
}

bool net_message_id_covered(std::uint16_t id, std::uint16_t upTo) {
    return id_mod(id - upTo + 65532) >= 32766;
}
