/*
 * Keeps a looping stream buffer supplied with sample data. One function measures how far the play
 * cursor has moved since the last refill, locks that range and passes its one or two pieces to a
 * callback; the other can serve such a callback by filling a piece from a source that starts over
 * at its end. The caller keeps the refill offset between calls.
 */
#include "host/dsound/ds_stream_fill.h"

#include "host/dsound/DirectSoundBuffer8.h"

#include <cstring>

void ds_fill_looping(std::uint8_t* into, std::uint32_t length, const DsLoopSource& source,
                     std::uint8_t silence) {
    bool rewound = false;
    while (length > 0) {
        std::uint32_t got = source.read(source.user, into, length);
        if (got > length) {
            got = length;
        }
        // Only two empty reads in a row, with a rewind between them, end in silence; a read that
        // yields data clears the flag, so a short source can repeat many times within one piece.
        if (got == 0) {
            if (rewound) {
                std::memset(into, silence, length);
                return;
            }
            source.rewind(source.user);
            rewound = true;
            continue;
        }
        rewound = false;
        into += got;
        length -= got;
    }
}

int ds_ring_refill(DirectSoundBuffer8* buffer, std::uint32_t size, std::uint32_t* refillAt,
                   void (*fill)(void* user, std::uint8_t* piece, std::uint32_t length),
                   void* user) {
    std::uint32_t play = 0;
    if (buffer == nullptr || size == 0 || ds_failed(buffer->getCurrentPosition(&play, nullptr))) {
        return -1;
    }
    std::uint32_t from = *refillAt;
    // Equal offsets count as nothing played, so a cursor that has gone exactly once round goes
    // unnoticed.
    if (play == from) {
        return 0;
    }
    // With a size of 6000, a refill offset of 5000 and the cursor at 1000, the count is 1000 +
    // 6000 - 5000 = 2000.
    std::uint32_t count = play > from ? play - from : play + size - from;
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstBytes = 0;
    std::uint32_t secondBytes = 0;
    if (ds_failed(buffer->lock(from, count, &first, &firstBytes, &second, &secondBytes, 0))) {
        return -1;
    }
    fill(user, static_cast<std::uint8_t*>(first), firstBytes);
    if (second != nullptr && secondBytes > 0) {
        fill(user, static_cast<std::uint8_t*>(second), secondBytes);
    }
    buffer->unlock(first, firstBytes, second, secondBytes);
    *refillAt = (from + count) % size;
    return static_cast<int>(count);
}
