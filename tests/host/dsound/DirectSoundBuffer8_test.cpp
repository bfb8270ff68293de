/*
 * Plays buffers of known sample values through the loopback device and judges them by the rendered
 * blocks, the status bits and the play cursor. Playback moves on by the frames a test renders, so
 * positions can be checked exactly instead of within a time bound. Rendering counts frames while
 * buffer sizes, locks and cursors count bytes, two to a mono 16-bit frame. The second fixture
 * builds on the first and adds a ring of six segments, whose played parts can be rewritten while
 * it runs.
 */
#include "host/dsound/DirectSoundBuffer8.h"

#include "host/dsound/DirectSound3D.h"
#include "tests/host/dsound/DsLoopbackTest.h"

#include <vector>

namespace {

class DirectSoundBuffer : public DsLoopbackTest {
protected:
    // A mono 16-bit buffer of frames frames at 22050 Hz, every sample value.
    DirectSoundBuffer8* constant(std::uint32_t flags, std::uint32_t frames, std::int16_t value) {
        // The size is in bytes. The rate is that of the loopback device, so a buffer of n frames
        // lasts n rendered frames.
        return filled(flags, ds_pcm(SOUND_RATE, 1, 16), frames * 2,
                      [value](std::uint32_t) { return value; });
    }
    static std::uint32_t status(DirectSoundBuffer8* buffer) {
        std::uint32_t now = 0;
        EXPECT_EQ(buffer->getStatus(&now), DS_OK);
        return now;
    }
};

TEST_F(DirectSoundBuffer, ControlsNeedTheirFlagAndKeepToTheirRanges) {
    // Without flags each control is refused, even with a value that would change nothing, such as
    // pan 0.
    DirectSoundBuffer8* plain = constant(0, 100, 0);
    DirectSoundBuffer8* full =
        constant(DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, 100, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(plain->setVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->setPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->setFrequency(1000), DSERR_CONTROLUNAVAIL);
    DirectSound3DBuffer8* none = nullptr;
    EXPECT_EQ(plain->get3DBuffer(&none), DSERR_NOINTERFACE);
    DirectSound3DListener8* listener = nullptr;
    EXPECT_EQ(plain->getListener(&listener), DSERR_NOINTERFACE);
    struct Range {
        // Volume and pan share a signature, so one loop tests both. The limits themselves are
        // accepted, and one step beyond is an error, not clamped to the limit.
        HRESULT (DirectSoundBuffer8::*set)(std::int32_t);
        std::int32_t low;
        std::int32_t high;
    };
    const Range kRanges[] = {{&DirectSoundBuffer8::setVolume, DSBVOLUME_MIN, DSBVOLUME_MAX},
                             {&DirectSoundBuffer8::setPan, DSBPAN_LEFT, DSBPAN_RIGHT}};
    for (const Range& range : kRanges) {
        EXPECT_EQ((full->*range.set)(range.low), DS_OK);
        EXPECT_EQ((full->*range.set)(range.high), DS_OK);
        EXPECT_EQ((full->*range.set)(range.low - 1), DSERR_INVALIDPARAM);
        EXPECT_EQ((full->*range.set)(range.high + 1), DSERR_INVALIDPARAM);
    }
    std::uint32_t hz = 0;
    EXPECT_EQ(full->setFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->setFrequency(100001), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->setFrequency(30000), DS_OK);
    EXPECT_EQ(full->getFrequency(&hz), DS_OK);
    EXPECT_EQ(hz, 30000u);
    // Not a rate but a request for the one in the buffer's format, here 22050.
    EXPECT_EQ(full->setFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(full->getFrequency(&hz), DS_OK);
    EXPECT_EQ(hz, 22050u);
    void* bytes = nullptr;
    std::uint32_t length = 0;
    // 100 frames are 200 bytes, so offset 200 is the first past the end. The next line starts in
    // range but asks for one byte too many.
    EXPECT_EQ(full->lock(200, 2, &bytes, &length, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->lock(0, 201, &bytes, &length, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->setCurrentPosition(200), DSERR_INVALIDPARAM);
    plain->release();
    full->release();
}

TEST_F(DirectSoundBuffer, ABufferPlaysToItsEndAndIsBackAtTheStart) {
    DirectSoundBuffer8* once = constant(0, 2205, 8000);
    ASSERT_NE(once, nullptr);
    ASSERT_EQ(once->play(0, 0, 0), DS_OK);
    EXPECT_EQ(status(once), DSBSTATUS_PLAYING);
    std::vector<std::int16_t> block = sound_render(2205);
    EXPECT_GT(sound_rms(block, 0), 1000.0);
    // Renders a little past the last frame, so that the end has been reached when the status is
    // read.
    sound_render(10);
    EXPECT_EQ(status(once), 0u);
    // Starts at 1 so that a call that wrote nothing could not pass for position 0.
    std::uint32_t play = 1;
    EXPECT_EQ(once->getCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_TRUE(sound_silent(sound_render(100)));
    // Looping, it plays on; stopped, it keeps its place.
    ASSERT_EQ(once->play(0, 0, DSBPLAY_LOOPING), DS_OK);
    sound_render(3000);
    EXPECT_EQ(status(once), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(once->stop(), DS_OK);
    EXPECT_EQ(once->getCurrentPosition(&play, nullptr), DS_OK);
    // 3000 frames are one pass of 2205 and 795 more, so the loop stands at byte 1590.
    EXPECT_EQ(play, 2 * (3000u - 2205u));
    EXPECT_TRUE(sound_silent(sound_render(100)));
    once->release();
}

TEST_F(DirectSoundBuffer, DuplicatesPlayTheSameDataEachOnItsOwn) {
    DirectSoundBuffer8* original = constant(DSBCAPS_CTRLVOLUME, 22050, 4000);
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(original->setVolume(-600), DS_OK);
    DirectSoundBuffer8* copy = nullptr;
    ASSERT_EQ(object->duplicateSoundBuffer(original, &copy), DS_OK);
    std::int32_t volume = 0;
    EXPECT_EQ(copy->getVolume(&volume), DS_OK);
    EXPECT_EQ(volume, -600);
    ASSERT_EQ(copy->play(0, 0, 0), DS_OK);
    EXPECT_EQ(status(original), 0u);
    // The copy alone gives the reference level. Both hold the same constant at the same volume, so
    // together they add up to twice that, wherever each stands in its data. One second of data
    // outlasts the 2000 frames rendered.
    double one = sound_rms(sound_render(1000), 0);
    ASSERT_EQ(original->play(0, 0, 0), DS_OK);
    double two = sound_rms(sound_render(1000), 0);
    EXPECT_NEAR(two / one, 2.0, 0.01);
    copy->release();
    original->release(); // the data goes with the last of them
    DsBufferDesc desc = {DSBCAPS_PRIMARYBUFFER, 0, nullptr};
    DirectSoundBuffer8* primary = nullptr;
    ASSERT_EQ(object->createSoundBuffer(&desc, &primary), DS_OK);
    // The primary stands for the mix and has no sample data to share.
    EXPECT_EQ(object->duplicateSoundBuffer(primary, &copy), DSERR_INVALIDCALL);
    primary->release();
}

TEST_F(DirectSoundBuffer, ABufferHoldsASourceOnlyWhilePlaying) {
    // More buffers than OpenAL has sources, each played to its end in turn.
    std::vector<DirectSoundBuffer8*> buffers;
    // Creating 300 buffers must not take a source each, or this loop would fail before anything
    // plays.
    for (int i = 0; i < 300; ++i) {
        buffers.push_back(constant(0, 10, 1000));
        ASSERT_NE(buffers.back(), nullptr);
    }
    for (DirectSoundBuffer8* buffer : buffers) {
        ASSERT_EQ(buffer->play(0, 0, 0), DS_OK);
        // Twenty frames outlast the ten of the buffer, so its source is free again before the next
        // one asks.
        sound_render(20);
    }
    // At once, as many as there are sources; the rest are refused.
    int started = 0;
    for (DirectSoundBuffer8* buffer : buffers) {
        buffer->setCurrentPosition(0);
        // Looping buffers do not end, so each keeps its source: 256 start and the other 44 fail,
        // without being left marked as playing.
        if (buffer->play(0, 0, DSBPLAY_LOOPING) == DS_OK) {
            ++started;
        } else {
            EXPECT_EQ(status(buffer), 0u);
        }
    }
    EXPECT_EQ(started, 256);
    for (DirectSoundBuffer8* buffer : buffers) {
        buffer->release();
    }
}

TEST_F(DirectSoundBuffer, DeferredPlacementWaitsForTheCommit) {
    DirectSoundBuffer8* voice = constant(DSBCAPS_CTRL3D, 22050, 8000);
    ASSERT_NE(voice, nullptr);
    DirectSound3DBuffer8* placed = nullptr;
    ASSERT_EQ(voice->get3DBuffer(&placed), DS_OK);
    DsBufferDesc desc = {DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, nullptr};
    DirectSoundBuffer8* primary = nullptr;
    ASSERT_EQ(object->createSoundBuffer(&desc, &primary), DS_OK);
    DirectSound3DListener8* listener = nullptr;
    ASSERT_EQ(primary->getListener(&listener), DS_OK);
    // Straight ahead of the listener, so both channels are equally loud.
    ASSERT_EQ(placed->setPosition(0, 0, 1, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(voice->play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Rendered and thrown away, here and after each change below, so that a gain still gliding to
    // its new value does not enter the measurement.
    sound_render(500);
    double near = sound_rms(sound_render(2000), 0);
    // To the right, deferred: nothing moves until the commit.
    ASSERT_EQ(placed->setPosition(5, 0, 0, DS3D_DEFERRED), DS_OK);
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(placed->getPosition(&x, &y, &z), DS_OK);
    // The getter reports the position in force, not the one waiting.
    EXPECT_EQ(z, 1.0f);
    sound_render(500);
    std::vector<std::int16_t> block = sound_render(2000);
    EXPECT_NEAR(sound_rms(block, 0), near, near * 0.01);
    EXPECT_NEAR(sound_rms(block, 1), near, near * 0.01);
    ASSERT_EQ(listener->commitDeferredSettings(), DS_OK);
    sound_render(500);
    block = sound_render(2000);
    // The position at x = 5 is now in force, to the right, and the right channel must clearly
    // lead.
    EXPECT_GT(sound_rms(block, 1), 2.0 * sound_rms(block, 0));
    // An immediate setting overtakes what waits: the commit keeps it.
    ASSERT_EQ(placed->setPosition(-5, 0, 0, DS3D_DEFERRED), DS_OK);
    ASSERT_EQ(placed->setPosition(0, 0, 1, DS3D_IMMEDIATE), DS_OK);
    // Were the position at x = -5 still waiting, this commit would move the voice left and the
    // channels would differ.
    ASSERT_EQ(listener->commitDeferredSettings(), DS_OK);
    sound_render(500);
    block = sound_render(2000);
    EXPECT_NEAR(sound_rms(block, 0), sound_rms(block, 1), near * 0.01);
    // Range checks on the 3-D side: 11 is beyond the largest rolloff factor, and a minimum
    // distance must be above 0.
    EXPECT_EQ(listener->setRolloffFactor(11.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(placed->setMinDistance(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    placed->release();
    voice->release();
    listener->release();
    primary->release();
}

// A streamed buffer of six 0.1 s segments, segment s holding the value
// 1000 (s + 1) in every sample.
class StreamedBuffer : public DirectSoundBuffer {
protected:
    static constexpr std::uint32_t kFrames = 2205;
    // 2205 frames are 4410 bytes. Tests multiply this for byte positions and use kFrames when
    // rendering.
    static constexpr std::uint32_t kSegment = kFrames * 2;
    void SetUp() override {
        // The base comes first because the ring is created from its object; TearDown goes the
        // other way round and releases the ring before the object.
        DirectSoundBuffer::SetUp();
        ring = filled(DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME, ds_pcm(SOUND_RATE, 1, 16),
                      6 * kSegment,
                      [](std::uint32_t i) { return std::int16_t(1000 * (i / kFrames + 1)); });
        ASSERT_NE(ring, nullptr);
    }
    void TearDown() override {
        if (ring != nullptr) {
            ring->release();
        }
        DirectSoundBuffer::TearDown();
    }
    std::uint32_t cursor() {
        std::uint32_t play = 0;
        EXPECT_EQ(ring->getCurrentPosition(&play, nullptr), DS_OK);
        return play;
    }
    // Writes value into every sample of segment.
    void write(int segment, std::int16_t value) {
        void* bytes = nullptr;
        std::uint32_t length = 0;
        // A whole segment starting on its boundary does not wrap round the end, so the second
        // pointer and length are left out.
        ASSERT_EQ(ring->lock(segment * kSegment, kSegment, &bytes, &length, nullptr, nullptr, 0),
                  DS_OK);
        auto* samples = static_cast<std::int16_t*>(bytes);
        for (std::uint32_t i = 0; i < length / 2; ++i) {
            samples[i] = value;
        }
        ASSERT_EQ(ring->unlock(bytes, length, nullptr, 0), DS_OK);
    }
    // The value every sample of the next segment's worth plays (mono plays
    // on both channels alike), or -1 when they differ.
    static int nextSegment() {
        // Works while playback stands on a segment boundary. A block that straddles two segments
        // holds two values and gives -1, so a test that goes out of step shows at once.
        std::vector<std::int16_t> block = sound_render(kFrames);
        for (std::int16_t sample : block) {
            if (sample != block[0]) {
                return -1;
            }
        }
        return block[0];
    }
    DirectSoundBuffer8* ring = nullptr;
};

TEST_F(StreamedBuffer, TheCursorMovesASegmentAtATimeAndMonoPlaysDirect) {
    ASSERT_EQ(ring->play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(cursor(), 0u);
    EXPECT_EQ(nextSegment(), 1000);
    EXPECT_EQ(cursor(), kSegment);
    // Half of 2205 rounds down to 1102; the 1103 frames below complete the segment, and then the
    // cursor jumps.
    sound_render(kFrames / 2);
    EXPECT_EQ(cursor(), kSegment); // inside segment 1
    sound_render(kFrames / 2 + 1);
    EXPECT_EQ(cursor(), 2 * kSegment);
    EXPECT_EQ(ring->setPan(0), DSERR_CONTROLUNAVAIL);
}

TEST_F(StreamedBuffer, APlayedSegmentComesBackOnceWrittenAndTheRingWaitsForIt) {
    ASSERT_EQ(ring->play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(nextSegment(), 1000);
    EXPECT_EQ(cursor(), kSegment);
    // Segment 0 has just been played. Its new data must queue behind segments 1 to 5 and not
    // disturb them, so 7000 is heard last.
    write(0, 7000);
    for (int value : {2000, 3000, 4000, 5000, 6000, 7000}) {
        EXPECT_EQ(nextSegment(), value);
    }
    // Nothing written since: the written segment 0 was the last queued, so
    // the source has run dry and the ring plays round as it stands.
    EXPECT_EQ(cursor(), kSegment);
    // Segment 1 sounds again with its old 2000: a writer that falls behind hears a repeat, not
    // silence.
    EXPECT_EQ(nextSegment(), 2000);
    EXPECT_EQ(ring->stop(), DS_OK);
    // Stopping keeps the place, at the start of segment 2, and so the restart below begins with
    // 3000.
    EXPECT_EQ(cursor(), 2 * kSegment);
    EXPECT_TRUE(sound_silent(sound_render(100)));
    EXPECT_EQ(status(ring), 0u);
    // Played again from where it stopped.
    ASSERT_EQ(ring->play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(nextSegment(), 3000);
}

TEST_F(StreamedBuffer, PlayedOnceItEndsAtTheLastSegment) {
    // Byte 17650 lies inside segment 4, but play starts from that segment's beginning. Starting
    // five frames in would bring 6000 into the first block and make it -1.
    ASSERT_EQ(ring->setCurrentPosition(4 * kSegment + 10), DS_OK);
    ASSERT_EQ(ring->play(0, 0, 0), DS_OK);
    EXPECT_EQ(nextSegment(), 5000);
    EXPECT_EQ(nextSegment(), 6000);
    // Without the looping flag segment 0 does not follow segment 5; the ring stops by itself and
    // its cursor returns to 0.
    EXPECT_EQ(status(ring), 0u);
    EXPECT_EQ(cursor(), 0u);
    EXPECT_TRUE(sound_silent(sound_render(100)));
}

} // namespace
