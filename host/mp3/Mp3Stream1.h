#pragma once

#include <atomic>
#include <cstdint>

class DirectSound8;
class DirectSoundBuffer8;
class Pelsnd1;

// One MP3 file streamed into a DirectSound buffer: the file is decoded by
// libmpg123 into 16-bit samples, 3 seconds ahead, into a streamed buffer of
// its owner's DirectSound object (DirectSoundBuffer8), which a 500 ms
// multimedia timer refills from the decoder as it plays. Its settings are
// set before initialize; play, setVolume and kill run on the game thread,
// the refill on the timer's thread, never both on the decoder at once.
class Mp3Stream1 {
public:
    Mp3Stream1(const Mp3Stream1&) = delete;
    Mp3Stream1& operator=(const Mp3Stream1&) = delete;

    int channels = 0;               // channels decoded: 1 mono, 2 stereo
    int loop = 0;                   // 1: the file plays round and round; 0: once, then silence
    const char* fileName = nullptr; // the file's path as the system names it; kept, not copied
    int timerRefill = 0;            // 1: the 500 ms multimedia timer refills (the only way served)

    // Opens the file and makes its buffer. Result 1; 0 when the settings are
    // not served, the file does not open or holds no MP3 frame the decoder
    // can read, or no buffer can be made (nothing is kept open then).
    int initialize();
    // Fills the buffer, plays it looping and starts the refill timer.
    // Result 1; 0 without initialize.
    int play();
    // The volume as a fraction 0 to 1 (the sound layer's attenuation table,
    // host/dsound/ds_attenuation.h). Result 1; 0 without a buffer.
    int setVolume(float volume);
    // Stops the timer (waiting for a refill under way), the buffer and the
    // decoder; the stream can be initialized again. Result 1.
    int kill();

private:
    friend class Pelsnd1;
    explicit Mp3Stream1(Pelsnd1* library) : owner(library) {}

    static void refill(unsigned id, unsigned message, std::uintptr_t user, std::uintptr_t,
                       std::uintptr_t);

    Pelsnd1* owner;
    void* decoder = nullptr; // the mpg123 handle
    DirectSoundBuffer8* buffer = nullptr;
    std::uint32_t size = 0;
    std::uint32_t refillAt = 0;
    unsigned timer = 0;
    std::atomic<bool> busy{false};
};

// The audio interface of the MP3 stream library: the DirectSound object and
// primary buffer it plays through (set by the caller after init) and its one
// stream. Game thread only.
class Pelsnd1 {
public:
    Pelsnd1(const Pelsnd1&) = delete;
    Pelsnd1& operator=(const Pelsnd1&) = delete;

    DirectSoundBuffer8* primaryBuffer = nullptr;
    DirectSound8* directSound = nullptr;

    // Starts the decoder library. Result 1, or 0 when it cannot start.
    int init(int reserved);
    // The stream, with its settings cleared; null for a version other than
    // MP3_STREAM_VERSION.
    Mp3Stream1* getStreamInterface(std::uint32_t version);
    // Kills the stream and ends the decoder library.
    void shutDown();

private:
    friend Pelsnd1* ps_get_interface(std::uint32_t version);
    Pelsnd1() = default;
    Mp3Stream1 stream{this};
};

constexpr std::uint32_t MP3_AUDIO_VERSION = 0x10100;
constexpr std::uint32_t MP3_STREAM_VERSION = 0x10001;

// The library's audio interface; null for a version other than
// MP3_AUDIO_VERSION.
Pelsnd1* ps_get_interface(std::uint32_t version);
