#pragma once

#include <cstdint>

// The frame number: advanced by one at the end of every simulation step by the
// game world, read by the resource engine for its last-used and request-frame
// stamps. Frame differences are taken on this unsigned 32-bit value, so they
// stay right across its wrap. Game thread only.
extern uint32_t world_frame_counter;
