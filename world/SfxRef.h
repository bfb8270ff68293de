#pragma once

#include <cstdint>

class ResourceRef;
struct Vector3;

// The operations on a handle to a sound that game code uses to play it
// through the voice manager. A sound's sample slot is that of its data; a
// negative slot (none, or a failed load) plays nothing. Game thread only.
class SfxRef {
public:
    // Requests a voice for the sound this frame under (voice key, the
    // sound's id) with flags, volume, pitch factor and pan 0, at position,
    // else at listener slot 0 while a listener slot is in use, else at the
    // origin. Result: the voice key; -1 when the sound has no sample slot.
    static int play(ResourceRef& sound, float pitch, float volume, std::uint32_t flags,
                    const Vector3* position, std::uint32_t key);
    // Cancels the voice request of (key, the sound's id) when the sound
    // resolves and has a sample slot.
    static void stop(ResourceRef& sound, std::uint32_t key);
    // The owner the voice manager knows a sound's requests by: its id.
    static const void* owner(std::uint32_t soundId);
};
