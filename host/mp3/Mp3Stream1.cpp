/*
 * Plays an MP3 file by decoding it piece by piece into a looping sound buffer. The caller gets the
 * library object, starts it, sets its DirectSound object, then takes the stream, fills in its
 * settings and calls initialize and play. From play on, the timer callback takes over the decoder
 * and writes into the ring from refillAt, using the same fill_piece as the first fill. The
 * stream's kill undoes all of this and is also the first step of initialize, getStreamInterface
 * and shutDown.
 */
#include "host/mp3/Mp3Stream1.h"

#include "host/dsound/DirectSound8.h"
#include "host/dsound/DirectSoundBuffer8.h"
#include "host/dsound/ds_attenuation.h"
#include "host/dsound/ds_stream_fill.h"
#include "host/winmm/winmm_timer.h"

#include <mpg123.h>

#include <cstdio>

namespace {

constexpr unsigned kRefillPeriod = 500;
constexpr unsigned kRefillResolution = 200;
// The buffer holds six refill periods of 500 ms, so a late timer tick does not at once leave it
// without fresh sound.
constexpr std::uint32_t kSecondsAhead = 3;
// Reads that only report the decoder's format settling before any samples.
constexpr int kFormatReads = 4;

mpg123_handle* handle_of(void* decoder) {
    return static_cast<mpg123_handle*>(decoder);
}

// Returns the bytes decoded, which may be fewer than length. 0 means that no samples came: the end
// of the file, an error, or a format still reported as new after the last attempt.
std::uint32_t decode(void* user, std::uint8_t* into, std::uint32_t length) {
    mpg123_handle* decoder = handle_of(user);
    for (int attempt = 0; attempt < kFormatReads; ++attempt) {
        size_t done = 0;
        int result = mpg123_read(decoder, into, length, &done);
        // A new-format result without bytes is a notice, not the end, so it is read again;
        // returning 0 for it would look like the end of the file.
        if (done > 0 || result != MPG123_NEW_FORMAT) {
            return static_cast<std::uint32_t>(done);
        }
    }
    return 0;
}

void rewind_file(void* user) {
    mpg123_seek(handle_of(user), 0, SEEK_SET);
}

// Takes the place of rewind_file when the file plays once: the decoder stays at its end and
// further reads yield no samples.
void stay_at_end(void*) {}

struct FillContext {
    mpg123_handle* decoder;
    bool loop;
};

// The callback shared by play and refill; user must point to a FillContext, which needs to live
// only as long as the fill call.
void fill_piece(void* user, std::uint8_t* piece, std::uint32_t length) {
    auto* context = static_cast<FillContext*>(user);
    DsLoopSource source = {decode, context->loop ? rewind_file : stay_at_end, context->decoder};
    ds_fill_looping(piece, length, source, 0);
}

} // namespace

Pelsnd1* ps_get_interface(std::uint32_t version) {
    static Pelsnd1 library;
    return version == MP3_AUDIO_VERSION ? &library : nullptr;
}

int Pelsnd1::init(int) {
    return mpg123_init() == MPG123_OK ? 1 : 0;
}

Mp3Stream1* Pelsnd1::getStreamInterface(std::uint32_t version) {
    if (version != MP3_STREAM_VERSION) {
        return nullptr;
    }
    // There is one stream object, so a pointer handed out earlier refers to the same stream. It is
    // stopped before its settings are cleared.
    stream.kill();
    stream.channels = 0;
    stream.loop = 0;
    stream.fileName = nullptr;
    stream.timerRefill = 0;
    return &stream;
}

void Pelsnd1::shutDown() {
    // The stream's decoder handle has to be deleted before the decoder library ends.
    stream.kill();
    mpg123_exit();
}

int Mp3Stream1::initialize() {
    // Runs before the settings are checked, so even a refused initialize ends the earlier
    // playback.
    kill();
    if ((channels != 1 && channels != 2) || timerRefill != 1 || fileName == nullptr ||
        owner->directSound == nullptr) {
        return 0;
    }
    int error = MPG123_OK;
    mpg123_handle* opened = mpg123_new(nullptr, &error);
    if (opened == nullptr) {
        return 0;
    }
    long flags = MPG123_QUIET | (channels == 2 ? MPG123_FORCE_STEREO : MPG123_FORCE_MONO);
    mpg123_param(opened, MPG123_ADD_FLAGS, flags, 0.0);
    long rate = 0;
    int decoded = 0;
    int encoding = 0;
    // The file's rate, then its samples fixed to 16 bits in the channels
    // asked for, as the decoder now gives them.
    bool readable = mpg123_open(opened, fileName) == MPG123_OK &&
                    mpg123_getformat(opened, &rate, &decoded, &encoding) == MPG123_OK &&
                    mpg123_format_none(opened) == MPG123_OK &&
                    mpg123_format(opened, rate, channels == 2 ? MPG123_STEREO : MPG123_MONO,
                                  MPG123_ENC_SIGNED_16) == MPG123_OK &&
                    mpg123_getformat(opened, &rate, &decoded, &encoding) == MPG123_OK;
    // The format read back must match what was asked for, as the buffer's layout below is computed
    // from channels and 16-bit samples.
    if (!readable || decoded != channels || encoding != MPG123_ENC_SIGNED_16 ||
        rate < DSBFREQUENCY_MIN || rate > DSBFREQUENCY_MAX) {
        mpg123_delete(opened);
        return 0;
    }
    // Bytes per sample frame: stereo gives 4, so at 44100 Hz a second takes 176400 bytes and the
    // 3-second buffer 529200.
    auto block = static_cast<std::uint16_t>(channels * 2);
    auto samplesPerSec = static_cast<std::uint32_t>(rate);
    DsWaveFormat format = {DS_WAVE_FORMAT_PCM,
                           static_cast<std::uint16_t>(channels),
                           samplesPerSec,
                           samplesPerSec * block,
                           block,
                           16,
                           0};
    DsBufferDesc desc = {DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2,
                         format.avgBytesPerSec * kSecondsAhead, &format};
    if (ds_failed(owner->directSound->createSoundBuffer(&desc, &buffer))) {
        mpg123_delete(opened);
        buffer = nullptr;
        return 0;
    }
    // The stream takes over the handle only once the buffer exists; until then each failure path
    // deletes it through the local pointer.
    decoder = opened;
    size = desc.bufferBytes;
    return 1;
}

int Mp3Stream1::play() {
    // Playing a stream whose timer already runs changes nothing and still answers 1; only a
    // missing buffer answers 0.
    if (buffer == nullptr || timer != 0) {
        return buffer != nullptr ? 1 : 0;
    }
    // The first fill uses the decoder on this thread, which is possible because the timer that
    // also reads it is not started until the end.
    FillContext context = {handle_of(decoder), loop == 1};
    void* first = nullptr;
    std::uint32_t firstBytes = 0;
    if (!ds_failed(
            buffer->lock(0, size, &first, &firstBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
        fill_piece(&context, static_cast<std::uint8_t*>(first), firstBytes);
        buffer->unlock(first, firstBytes, nullptr, 0);
    }
    // Refilling and playback both start at byte 0 of the freshly filled ring.
    refillAt = 0;
    buffer->setCurrentPosition(0);
    buffer->play(0, 0, DSBPLAY_LOOPING);
    busy = false;
    timer = winmm_time_set_event(kRefillPeriod, kRefillResolution, refill,
                                 reinterpret_cast<std::uintptr_t>(this), WINMM_TIME_PERIODIC);
    return 1;
}

int Mp3Stream1::setVolume(float volume) {
    if (buffer == nullptr) {
        return 0;
    }
    buffer->setVolume(ds_volume_attenuation(volume));
    return 1;
}

int Mp3Stream1::kill() {
    // The timer goes first, because its callback uses both the buffer and the decoder released
    // below.
    if (timer != 0) {
        winmm_time_kill_event(timer);
        timer = 0;
    }
    if (buffer != nullptr) {
        buffer->stop();
        buffer->release();
        buffer = nullptr;
    }
    if (decoder != nullptr) {
        mpg123_delete(handle_of(decoder));
        decoder = nullptr;
    }
    size = 0;
    return 1;
}

void Mp3Stream1::refill(unsigned, unsigned, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
    auto* stream = reinterpret_cast<Mp3Stream1*>(user);
    // exchange returns the former value, so a tick that arrives during a refill gives up at once
    // instead of decoding alongside it; a later tick carries on from refillAt.
    if (stream->busy.exchange(true)) {
        return;
    }
    FillContext context = {handle_of(stream->decoder), stream->loop == 1};
    ds_ring_refill(stream->buffer, stream->size, &stream->refillAt, fill_piece, &context);
    stream->busy = false;
}
