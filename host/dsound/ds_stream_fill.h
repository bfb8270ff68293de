#pragma once

#include <cstdint>

class DirectSoundBuffer8;

// Filling a looping stream buffer (music): what the play cursor has freed is
// written again from a source that plays round and round. Callers keep one
// refill at a time per buffer.

// A looping source of sample bytes.
struct DsLoopSource {
    // Copies up to length bytes into into; fewer (0 included) at its end or on
    // a read error.
    std::uint32_t (*read)(void* user, std::uint8_t* into, std::uint32_t length);
    // Goes back to its start.
    void (*rewind)(void* user);
    void* user;
};

// Fills length bytes from the source, rewinding it whenever it ends; when it
// yields nothing even right after a rewind (empty or unreadable), the rest is
// silence (bytes of value silence: 0x80 for 8-bit samples, 0 for 16-bit).
void ds_fill_looping(std::uint8_t* into, std::uint32_t length, const DsLoopSource& source,
                     std::uint8_t silence);

// Writes what a looping buffer of size bytes has played since the last
// refill: the bytes from *refillAt up to the play cursor (wrapping past the
// end in two pieces), through fill(user, piece, length); *refillAt then
// moves to the cursor. Result: the bytes refilled (0 when the cursor has not
// moved), or -1 when the cursor cannot be read or the lock fails (nothing
// moves then).
int ds_ring_refill(DirectSoundBuffer8* buffer, std::uint32_t size, std::uint32_t* refillAt,
                   void (*fill)(void* user, std::uint8_t* piece, std::uint32_t length), void* user);
