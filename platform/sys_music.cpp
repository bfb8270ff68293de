#include "platform/sys_music.h"

#include "host/dsound/DirectSound8.h"
#include "host/dsound/DirectSoundBuffer8.h"
#include "host/dsound/ds_attenuation.h"
#include "host/dsound/ds_stream_fill.h"
#include "host/winmm/winmm_timer.h"
#include "platform/sys_clock.h"
#include "platform/sys_mp3.h"
#include "platform/sys_music_wave.h"
#include "platform/sys_sound_device.h"
#include "platform/sys_text.h"

#include <atomic>
#include <cstring>

namespace {

constexpr int MODE_NONE = 0;
constexpr int MODE_WAVE = 1;
constexpr int MODE_MP3 = 2;

constexpr unsigned kRefillPeriod = 500;
constexpr unsigned kRefillResolution = 200;
constexpr float kBusyPoll = 100.0f;

// The player: the mode, the WAV stream with its buffer (3 seconds of the
// track), how far the buffer has been refilled, and the timer. The stop and
// busy flags are shared with the refill on the timer's thread.
struct MusicPlayer {
    int mode = MODE_NONE;
    WaveStream wave;
    DirectSoundBuffer8* buffer = nullptr;
    std::uint32_t bufferSize = 0;
    std::uint32_t refillAt = 0;
    std::uint64_t played = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> busy{false};
    unsigned timer = 0;
};

constinit MusicPlayer player;

std::uint32_t read_track(void* user, std::uint8_t* into, std::uint32_t length) {
    return sys_music_read_wave(static_cast<WaveStream*>(user), into, length);
}

void rewind_track(void* user) {
    sys_music_rewind_wave(static_cast<WaveStream*>(user));
}

// Writes a piece of the buffer: silence while stopping, else the track.
void fill_piece(void*, std::uint8_t* piece, std::uint32_t length) {
    std::uint8_t silence = player.wave.format.bitsPerSample == 8 ? 0x80 : 0;
    if (player.stopping) {
        std::memset(piece, silence, length);
        return;
    }
    DsLoopSource track = {read_track, rewind_track, &player.wave};
    ds_fill_looping(piece, length, track, silence);
}

// Every 500 ms on the timer's thread: refills what has played since.
void refill(unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    if (player.busy.exchange(true)) {
        return;
    }
    int count =
        ds_ring_refill(player.buffer, player.bufferSize, &player.refillAt, fill_piece, nullptr);
    if (count > 0) {
        player.played += static_cast<std::uint64_t>(count);
    }
    player.busy = false;
}

int play_wave(const char* file) {
    if (sys_music_open_wave(file, &player.wave) != 0) {
        return 3;
    }
    const DsWaveFormat& format = player.wave.format;
    // Three seconds, of a format whose byte rate is checked and bounded.
    DsBufferDesc desc = {DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                             DSBCAPS_CTRLFREQUENCY | DSBCAPS_GETCURRENTPOSITION2,
                         format.avgBytesPerSec * 300 / 100, &format};
    if (ds_failed(sys_sound_object()->createSoundBuffer(&desc, &player.buffer))) {
        player.buffer = nullptr;
        sys_music_close_wave(&player.wave);
        return 3;
    }
    player.mode = MODE_WAVE;
    player.bufferSize = desc.bufferBytes;
    player.stopping = false;
    void* whole = nullptr;
    std::uint32_t bytes = 0;
    if (!ds_failed(player.buffer->lock(0, player.bufferSize, &whole, &bytes, nullptr, nullptr,
                                       DSBLOCK_ENTIREBUFFER))) {
        fill_piece(nullptr, static_cast<std::uint8_t*>(whole), bytes);
        player.buffer->unlock(whole, bytes, nullptr, 0);
    }
    player.refillAt = 0;
    player.played = 0;
    player.buffer->setCurrentPosition(0);
    player.buffer->play(0, 0, DSBPLAY_LOOPING);
    if (winmm_time_begin_period(kRefillPeriod) != WINMM_TIMERR_NOERROR) {
        player.buffer->stop();
        return 0;
    }
    player.busy = false;
    player.timer =
        winmm_time_set_event(kRefillPeriod, kRefillResolution, refill, 0, WINMM_TIME_PERIODIC);
    return 0;
}

} // namespace

int sys_music_play(const char* file) {
    if (sys_sound_object() == nullptr || file == nullptr) {
        return -1;
    }
    const char* extension = sys_strrchr(file, '.');
    if (extension == nullptr) {
        return -1;
    }
    bool mp3 = sys_strcmp_case(extension, ".mp3", true) == 0;
    if (!mp3 && sys_strcmp_case(extension, ".wav", true) != 0) {
        return -1;
    }
    // Two tracks never share the player: its timer would refill the old one.
    sys_music_stop();
    if (mp3) {
        player.mode = MODE_MP3;
        sys_mp3_play(file, sys_sound_object(), sys_sound_primary());
        return 0;
    }
    return play_wave(file);
}

int sys_music_stop() {
    if (sys_sound_object() == nullptr) {
        return -1;
    }
    if (player.mode == MODE_WAVE) {
        player.stopping = true;
        if (player.timer != 0) {
            winmm_time_kill_event(player.timer);
            player.timer = 0;
            winmm_time_end_period(kRefillPeriod);
            // A refill under way finishes (writing silence) before the
            // buffer and the file go.
            while (player.busy.exchange(true)) {
                sys_sleep(kBusyPoll);
            }
        }
        player.buffer->stop();
        sys_music_close_wave(&player.wave);
        player.buffer->release();
        player.buffer = nullptr;
        player.bufferSize = 0;
    } else if (player.mode == MODE_MP3) {
        sys_mp3_stop();
    } else {
        return -1;
    }
    player.mode = MODE_NONE;
    return 0;
}

int sys_music_set_volume(float volume) {
    if (player.mode == MODE_WAVE) {
        player.buffer->setVolume(ds_volume_attenuation(volume));
        return 0;
    }
    if (player.mode == MODE_MP3) {
        sys_mp3_set_volume(volume < 0.01f ? 0.01f : volume);
        return 0;
    }
    return -1;
}

void sys_music_on_graph_event() {}
