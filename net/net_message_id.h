#pragma once

#include <cstdint>

// Message ids of a queue run 1, 2, ..., 0xFFFC, 1, ...: 0 ends a message list
// and 0xFFFD to 0xFFFF are block codes, so they never name a message. Windows
// are half the id space, computed in non-negative arithmetic.

// The id after id (0 starts the run).
std::uint16_t net_next_message_id(std::uint16_t id);
// Whether an arriving id is new for a queue that last accepted lastAccepted:
// (lastAccepted + 65533 - id) mod 65533 > 32765.
bool net_message_id_is_new(std::uint16_t id, std::uint16_t lastAccepted);
// Whether an acknowledgement up to id upTo covers an element of id:
// unless (id - upTo + 65532) mod 65533 < 32766 (the element is newer).
bool net_message_id_covered(std::uint16_t id, std::uint16_t upTo);
