#pragma once

#include <cstdint>

// Flags of VoiceParams.
// The voice plays round and round.
constexpr std::uint32_t SYS_VOICE_LOOP = 1;
// A voice playing with this flag is never taken over by another play.
constexpr std::uint32_t SYS_VOICE_KEEP = 2;
// The voice manager keeps the request alive when its owner does not renew it.
constexpr std::uint32_t SYS_VOICE_PERSIST = 0x80000000u;

// What a requester asks of a voice: flags, volume 0 to 1, pan -1 (left) to 1
// (right) for 2-D samples, pitch as a frequency factor (0 or less: the base
// rate with a random offset), and the world position and velocity for 3-D
// samples (the position also places the request for the distance test).
struct VoiceParams {
    std::uint32_t flags = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
    std::uint32_t reserved = 0; // not read
    float position[3] = {0.0f, 0.0f, 0.0f};
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float further[3] = {0.0f, 0.0f, 0.0f}; // carried with the request, not read
};
