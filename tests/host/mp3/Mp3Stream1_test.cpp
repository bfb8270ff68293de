/*
 * Plays MP3 files through a stream on the loopback device and measures the sound that comes out.
 * The fixture gets the audio interface, initializes it, hands it the DirectSound object and then
 * asks it for a stream. A test fills in the stream's settings, initializes it, plays and kills it;
 * when initialize returns 0, play does so too.
 */
#include "host/mp3/Mp3Stream1.h"

#include "tests/host/dsound/DsLoopbackTest.h"

#include <string>

namespace {

class Mp3Stream : public DsLoopbackTest {
protected:
    void SetUp() override {
        // The base class creates object, which is handed to the audio interface below.
        DsLoopbackTest::SetUp();
        audio = ps_get_interface(MP3_AUDIO_VERSION);
        ASSERT_NE(audio, nullptr);
        ASSERT_EQ(audio->init(0), 1);
        audio->directSound = object;
        stream = audio->getStreamInterface(MP3_STREAM_VERSION);
        ASSERT_NE(stream, nullptr);
    }
    void TearDown() override {
        // The audio interface shuts down and drops its pointer first, because the base class then
        // releases object and expects its count to reach 0.
        audio->shutDown();
        audio->directSound = nullptr;
        DsLoopbackTest::TearDown();
    }
    // The stream set up as the music player sets it, on file.
    void setUp(const std::string& file, int channels = 2) {
        // The stream gets only a pointer to the characters, so the name is kept in a member that
        // lives as long as the test; the argument may be a temporary.
        path = file;
        stream->channels = channels;
        stream->loop = 1;
        stream->timerRefill = 1;
        stream->fileName = path.c_str();
    }

    Pelsnd1* audio = nullptr;
    Mp3Stream1* stream = nullptr;
    std::string path;
};

TEST_F(Mp3Stream, OnlyItsOwnVersionsAndServedSettings) {
    EXPECT_EQ(ps_get_interface(MP3_AUDIO_VERSION + 1), nullptr);
    EXPECT_EQ(audio->getStreamInterface(MP3_STREAM_VERSION + 1), nullptr);
    EXPECT_EQ(stream->initialize(), 0); // nothing set
    struct Case {
        const char* name;
        int channels;
        int timerRefill;
        bool file;
    };
    const Case kCases[] = {
        {"three channels", 3, 1, true},
        {"no timer", 2, 0, true},
        {"no file name", 2, 1, false},
    };
    for (const Case& row : kCases) {
        // Each row starts from settings that work and spoils one of them, so that one alone
        // explains the refusal.
        setUp(sound_fixture("tone440.mp3"), row.channels);
        stream->timerRefill = row.timerRefill;
        if (!row.file) {
            stream->fileName = nullptr;
        }
        EXPECT_EQ(stream->initialize(), 0) << row.name;
        EXPECT_EQ(stream->play(), 0) << row.name;
        EXPECT_EQ(stream->setVolume(1.0f), 0) << row.name;
    }
}

TEST_F(Mp3Stream, AFileWithoutFramesDoesNotInitialize) {
    for (const char* file : {"garbage.mp3", "missing.mp3", "tone440.wav"}) {
        setUp(sound_fixture(file));
        EXPECT_EQ(stream->initialize(), 0) << file;
        EXPECT_EQ(stream->play(), 0) << file;
    }
}

TEST_F(Mp3Stream, ATonePlaysMonoOrStereoUntilKilled) {
    for (int channels : {1, 2}) {
        setUp(sound_fixture("tone440.mp3"), channels);
        ASSERT_EQ(stream->initialize(), 1) << channels;
        ASSERT_EQ(stream->play(), 1) << channels;
        // The first quarter of a second is rendered but not measured.
        sound_render(SOUND_RATE / 4);
        std::vector<std::int16_t> block = sound_render(SOUND_RATE / 2);
        // A 440 Hz tone crosses zero 880 times a second, which makes about 440 crossings in half a
        // second.
        EXPECT_NEAR(sound_zero_crossings(block, 0), 440, 9) << channels;
        EXPECT_GT(sound_rms(block, 1), 5000.0) << channels;
        // The second pass sets up the same stream again, so it has to be usable after a kill.
        EXPECT_EQ(stream->kill(), 1);
        EXPECT_TRUE(sound_silent(sound_render(100))) << channels;
    }
}

} // namespace
