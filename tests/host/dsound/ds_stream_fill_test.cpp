/*
 * Checks that a looping source fills a buffer of any length, and that a ring buffer is refilled
 * behind its play cursor. A short text plays the part of the sound data and keeps its read
 * position between fills. The ring plays on the loopback device, where sound_render moves the play
 * cursor by a known number of frames, so the bytes freed between two refills can be stated
 * exactly.
 */
#include "host/dsound/ds_stream_fill.h"

#include "tests/host/dsound/DsLoopbackTest.h"

#include <string>
#include <vector>

namespace {

// A source over a text, read in pieces of at most step bytes.
struct TextSource {
    std::string text;
    size_t at = 0;
    // A step smaller than the text makes one pass over it take several reads.
    std::uint32_t step = 1000;
    int rewinds = 0;
};

std::uint32_t read_text(void* user, std::uint8_t* into, std::uint32_t length) {
    auto* source = static_cast<TextSource*>(user);
    // The smallest of the room given, the step and the text that is left, so a read at the end of
    // the text returns 0.
    std::uint32_t n = std::min<std::uint32_t>(
        {length, source->step, static_cast<std::uint32_t>(source->text.size() - source->at)});
    std::memcpy(into, source->text.data() + source->at, n);
    source->at += n;
    return n;
}

void rewind_text(void* user) {
    auto* source = static_cast<TextSource*>(user);
    source->at = 0;
    ++source->rewinds;
}

std::string fill(TextSource& source, std::uint32_t length) {
    // A byte the fill missed would stay '?' and fail the comparison; '.' is the silence byte.
    std::string out(length, '?');
    DsLoopSource loop = {read_text, rewind_text, &source};
    ds_fill_looping(reinterpret_cast<std::uint8_t*>(out.data()), length, loop, '.');
    return out;
}

TEST(DsStreamFill, ASourceRepeatsFromItsStartAndAnEmptyOneGivesSilence) {
    struct Case {
        const char* text;
        std::uint32_t step;
        std::uint32_t length;
        const char* expected;
    };
    const Case kCases[] = {
        {"abc", 1000, 8, "abcabcab"},
        {"abc", 2, 7, "abcabca"}, // short reads go on where they stopped
        {"abcdef", 1000, 4, "abcd"},
        {"", 1000, 5, "....."},
    };
    for (const Case& row : kCases) {
        TextSource source{row.text, 0, row.step};
        EXPECT_EQ(fill(source, row.length), row.expected) << row.text;
    }
    // The next fill goes on where the last one ended.
    TextSource source{"abc"};
    // This takes "abca" and leaves the position at 1, so the second fill begins with 'b'.
    fill(source, 4);
    EXPECT_EQ(fill(source, 4), "bcab");
}

class DsRingRefill : public DsLoopbackTest {};

// Notes each piece's length, which shows where a refill was split at the end of the ring.
void fill_with_x(void* user, std::uint8_t* piece, std::uint32_t length) {
    auto* pieces = static_cast<std::vector<std::uint32_t>*>(user);
    pieces->push_back(length);
    std::memset(piece, 'x', length);
}

TEST_F(DsRingRefill, WritesWhatThePlayCursorFreedAndWraps) {
    // Six segments of 0.1 s (2205 mono frames of 2 bytes).
    const std::uint32_t segment = 4410;
    DsWaveFormat format = ds_pcm(SOUND_RATE, 1, 16);
    DirectSoundBuffer8* ring = filled(DSBCAPS_GETCURRENTPOSITION2, format, 6 * segment,
                                      [](std::uint32_t) { return std::int16_t(1000); });
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<std::uint32_t> pieces;
    std::uint32_t at = 0;
    // Nothing has been rendered yet, so the cursor has freed nothing and the callback is not
    // called.
    EXPECT_EQ(ds_ring_refill(ring, 6 * segment, &at, fill_with_x, &pieces), 0);
    EXPECT_TRUE(pieces.empty());
    // 2205 frames of 2 bytes are one segment, so two segments (8820 bytes) become free.
    sound_render(2 * 2205);
    EXPECT_EQ(ds_ring_refill(ring, 6 * segment, &at, fill_with_x, &pieces),
              static_cast<int>(2 * segment));
    EXPECT_EQ(at, 2 * segment);
    sound_render(5 * 2205); // through segments 2 to 6 and into the refilled 0
    // Five segments are free from offset 2 * segment on: four up to the end of the ring, then one
    // at its start. The write offset ends at segment (2 + 5) mod 6 = 1.
    EXPECT_EQ(ds_ring_refill(ring, 6 * segment, &at, fill_with_x, &pieces),
              static_cast<int>(5 * segment));
    EXPECT_EQ(at, segment);
    EXPECT_EQ(pieces, (std::vector<std::uint32_t>{2 * segment, 4 * segment, segment}));
    EXPECT_EQ(ds_ring_refill(nullptr, 6 * segment, &at, fill_with_x, &pieces), -1);
    ring->release();
}

} // namespace
