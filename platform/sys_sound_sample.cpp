/*
 * Keeps a fixed table of samples and their voices, and plays, adjusts and stops them through
 * DirectSound buffers. Creating a sample fills a free slot, copies the wave data into voice 0 and
 * duplicates that voice. sys_sound_play picks a voice and returns a handle, which update, stop and
 * the playing query resolve through voice_of. Playing and updating share sys_sound_set_voice for
 * the params. The image pointer marks a slot as used, so create sets it only after the last step
 * that can fail, and release_voices clears it with the rest.
 */
#include "platform/sys_sound_sample.h"

#include "host/dsound/DirectSound8.h"
#include "host/dsound/DirectSoundBuffer8.h"
#include "host/dsound/ds_attenuation.h"
#include "host/winmm/WaveImage.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_sound_device.h"
#include "platform/sys_sound_params.h"

#include <cstring>

namespace {

// The three arrays run in parallel by voice index. Entries below voiceCount may still be null when
// a duplicate failed, so users test the pointer as well as the count.
struct SampleSlot {
    DirectSoundBuffer8* voices[SYS_SOUND_VOICES] = {};
    DirectSound3DBuffer8* voices3d[SYS_SOUND_VOICES] = {};
    // Flags of the voice's last play: the loop flag serves each restart, the keep flag guards the
    // voice from being taken over.
    std::uint32_t voiceFlags[SYS_SOUND_VOICES] = {};
    int voiceCount = 0;
    int is3d = 0;
    void* image = nullptr; // non-null marks the slot as used
    int baseRate = 0;
};

constinit SampleSlot slots[SYS_SOUND_SLOTS];

// 128 slots << 16 = 0x800000, so a handle from 0 up to this limit has a slot index inside the
// table.
constexpr int kHandleLimit = 0x800000;

bool in_table(int slot) {
    return slot >= 0 && slot < SYS_SOUND_SLOTS;
}

// Little-endian, as RIFF stores numbers: bytes 0x22 0x56 give 0x5622 = 22050. Reading byte by byte
// needs no alignment.
std::uint16_t read_u16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t read_u32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(read_u16(bytes)) |
           static_cast<std::uint32_t>(read_u16(bytes + 2)) << 16;
}

// The voice of a handle, or null: valid handles are not negative, below
// 0x800000 and name a voice below 8 that exists.
DirectSoundBuffer8* voice_of(int handle, SampleSlot** slot, int* voice) {
    if (handle < 0 || handle >= kHandleLimit || (handle & 0xFFFF) >= SYS_SOUND_VOICES) {
        return nullptr;
    }
    SampleSlot& owner = slots[handle >> 16];
    int index = handle & 0xFFFF;
    if (index >= owner.voiceCount || owner.voices[index] == nullptr) {
        return nullptr;
    }
    *slot = &owner;
    *voice = index;
    return owner.voices[index];
}

// readable tells a failed status call from a stopped voice, so that callers can skip a voice whose
// state is unknown instead of restarting it.
bool is_playing(DirectSoundBuffer8* voice, bool* readable) {
    std::uint32_t status = 0;
    *readable = !ds_failed(voice->getStatus(&status));
    return (status & DSBSTATUS_PLAYING) != 0;
}

void play_voice(SampleSlot& slot, int voice) {
    bool loop = (slot.voiceFlags[voice] & SYS_VOICE_LOOP) != 0;
    slot.voices[voice]->play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

// Releases the slot's voices and empties it; the image is the caller's.
void release_voices(SampleSlot& slot) {
    // Walks all 8 entries, not voiceCount, because create may call this after a failure before the
    // count is set.
    for (int v = 0; v < SYS_SOUND_VOICES; ++v) {
        if (slot.voices3d[v] != nullptr) {
            slot.voices3d[v]->release();
        }
        if (slot.voices[v] != nullptr) {
            slot.voices[v]->stop();
            slot.voices[v]->release();
        }
    }
    // This also drops the image pointer, so a caller that has to free the image must fetch it
    // first.
    slot = SampleSlot();
}

} // namespace

int sys_sound_create_sample(void* image, int size, int voices, int is3d) {
    DirectSound8* device = sys_sound_object();
    if (device == nullptr) {
        return -1;
    }
    int index = 0;
    while (index < SYS_SOUND_SLOTS && slots[index].image != nullptr) {
        ++index;
    }
    if (index == SYS_SOUND_SLOTS) {
        return -1;
    }
    WaveImage wave;
    if (host_wave_parse(image, size, &wave) != 0) {
        return -2;
    }
    const std::uint8_t* f = wave.format;
    DsWaveFormat format = {read_u16(f),
                           read_u16(f + 2),
                           read_u32(f + 4),
                           read_u32(f + 8),
                           read_u16(f + 12),
                           read_u16(f + 14),
                           0};
    std::uint32_t flags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
    // DirectSound refuses pan control together with 3-D control, so a buffer gets one or the
    // other.
    flags |= is3d != 0 ? DSBCAPS_CTRL3D | DSBCAPS_MUTE3DATMAXDISTANCE : DSBCAPS_CTRLPAN;
    DsBufferDesc desc = {flags, wave.sampleSize, &format};
    SampleSlot& slot = slots[index];
    if (ds_failed(device->createSoundBuffer(&desc, &slot.voices[0]))) {
        slot = SampleSlot();
        return -2;
    }
    void* data = nullptr;
    std::uint32_t bytes = 0;
    if (!ds_failed(slot.voices[0]->lock(0, wave.sampleSize, &data, &bytes, nullptr, nullptr,
                                        DSBLOCK_ENTIREBUFFER))) {
        std::memcpy(data, wave.samples, bytes);
        slot.voices[0]->unlock(data, bytes, nullptr, 0);
    }
    slot.is3d = is3d != 0 ? 1 : 0;
    if (slot.is3d != 0 && ds_failed(slot.voices[0]->get3DBuffer(&slot.voices3d[0]))) {
        release_voices(slot);
        return -2;
    }
    // Clamps to 0 to 8: 12 gives 8 and -1 gives 0.
    slot.voiceCount = voices < 0 ? 0 : voices > SYS_SOUND_VOICES ? SYS_SOUND_VOICES : voices;
    for (int v = 1; v < slot.voiceCount; ++v) {
        if (ds_failed(device->duplicateSoundBuffer(slot.voices[0], &slot.voices[v]))) {
            slot.voices[v] = nullptr; // a failed duplicate leaves its entry empty
        } else if (slot.is3d != 0 && ds_failed(slot.voices[v]->get3DBuffer(&slot.voices3d[v]))) {
            // Such a voice can still play; sys_sound_set_voice just skips its position and
            // velocity.
            slot.voices3d[v] = nullptr;
        }
    }
    // From here the slot is used and owns the image; the failures above leave it free.
    slot.image = image;
    std::uint32_t rate = 0;
    // Pitch 1 plays at this rate, since sys_sound_frequency multiplies it by the pitch.
    slot.voices[0]->getFrequency(&rate);
    slot.baseRate = static_cast<int>(rate);
    return index;
}

int sys_sound_load_sample(const char* name, int voices, int is3d) {
    if (name == nullptr) {
        return -2;
    }
    const int handle = sys_file_open_read(name);
    if (handle == 0) {
        return -2;
    }
    const int size = sys_file_size(handle);
    if (size <= 0) {
        sys_file_close(handle);
        return -2;
    }
    void* image = sys_alloc(size);
    if (image == nullptr) {
        sys_file_close(handle);
        return -3;
    }
    const int got = sys_file_read(handle, image, size);
    // Closed before the result is checked, so a short read leaves no open handle.
    sys_file_close(handle);
    if (got != size) {
        sys_free(image);
        return -2;
    }
    const int slot = sys_sound_create_sample(image, size, voices, is3d);
    // A failed create leaves the image with this function, so it is freed here.
    if (slot < 0) {
        sys_free(image);
    }
    return slot;
}

int sys_sound_free_sample(int slot) {
    if (!in_table(slot)) {
        return -1;
    }
    // Fetched before release_voices clears the slot, and freed after the voices are gone.
    void* image = slots[slot].image;
    release_voices(slots[slot]);
    sys_free(image);
    return 0;
}

int sys_sound_release_sample(int slot) {
    if (!in_table(slot)) {
        return -1;
    }
    release_voices(slots[slot]);
    return 0;
}

int sys_sound_voice_count(int slot) {
    return in_table(slot) && slots[slot].image != nullptr ? slots[slot].voiceCount : 0;
}

int sys_sound_is_3d(int slot) {
    return in_table(slot) && slots[slot].image != nullptr ? slots[slot].is3d : 0;
}

void sys_sound_free_all_samples() {
    for (int slot = 0; slot < SYS_SOUND_SLOTS; ++slot) {
        if (slots[slot].image != nullptr) {
            sys_sound_free_sample(slot);
        }
    }
}

int sys_sound_play(int index, const VoiceParams& params) {
    if (sys_sound_object() == nullptr || !in_table(index) || slots[index].image == nullptr) {
        return -1;
    }
    SampleSlot& slot = slots[index];
    int chosen = -1;
    int takeOver = -1;
    // The search goes on after a take-over candidate is found, as a stopped voice further on is
    // preferred: with voice 0 playing under SYS_VOICE_KEEP, 1 playing without it and 2 stopped, 2
    // is chosen; if 2 plays too, 1 is.
    for (int v = 0; v < slot.voiceCount && chosen < 0; ++v) {
        if (slot.voices[v] == nullptr) {
            continue;
        }
        bool readable = false;
        bool playing = is_playing(slot.voices[v], &readable);
        if (!readable) {
            continue;
        }
        if (!playing) {
            chosen = v;
        } else if (takeOver < 0 && (slot.voiceFlags[v] & SYS_VOICE_KEEP) == 0) {
            takeOver = v;
        }
    }
    if (chosen < 0) {
        chosen = takeOver;
    }
    if (chosen < 0) {
        return -1;
    }
    DirectSoundBuffer8* voice = slot.voices[chosen];
    // Set before play_voice, which reads the loop flag from here.
    slot.voiceFlags[chosen] = params.flags;
    // A voice taken over is still playing, so it is stopped and rewound to start from the
    // beginning.
    voice->stop();
    voice->setCurrentPosition(0);
    sys_sound_set_voice(index, chosen, params);
    play_voice(slot, chosen);
    // Slot 3, voice 2 gives 196610.
    return index << 16 | chosen;
}

int sys_sound_set_voice(int index, int voice, const VoiceParams& params) {
    if (sys_sound_object() == nullptr || !in_table(index) || voice < 0 ||
        voice >= SYS_SOUND_VOICES || slots[index].voices[voice] == nullptr) {
        return -1;
    }
    SampleSlot& slot = slots[index];
    DirectSoundBuffer8* buffer = slot.voices[voice];
    buffer->setVolume(ds_volume_attenuation(params.volume));
    buffer->setFrequency(
        static_cast<std::uint32_t>(sys_sound_frequency(slot.baseRate, params.pitch)));
    if (slot.is3d == 0) {
        buffer->setPan(sys_sound_pan_value(params.pan));
    } else if (slot.voices3d[voice] != nullptr) {
        const float* p = params.position;
        const float* v = params.velocity;
        // Deferred, so that voices and listener change together at the next sys_sound_commit.
        slot.voices3d[voice]->setPosition(p[0], p[1], p[2], DS3D_DEFERRED);
        slot.voices3d[voice]->setVelocity(v[0], v[1], v[2], DS3D_DEFERRED);
    }
    return 0;
}

int sys_sound_update(int handle, const VoiceParams& params) {
    SampleSlot* slot = nullptr;
    int voice = 0;
    DirectSoundBuffer8* buffer = voice_of(handle, &slot, &voice);
    if (sys_sound_object() == nullptr || buffer == nullptr) {
        return -1;
    }
    sys_sound_set_voice(handle >> 16, voice, params);
    bool readable = false;
    // A voice whose status cannot be read is left as it is.
    if (!is_playing(buffer, &readable) && readable) {
        play_voice(*slot, voice);
    }
    return handle;
}

void sys_sound_stop(int handle) {
    SampleSlot* slot = nullptr;
    int voice = 0;
    DirectSoundBuffer8* buffer = voice_of(handle, &slot, &voice);
    if (sys_sound_object() != nullptr && buffer != nullptr) {
        buffer->stop();
    }
}

int sys_sound_voice_playing(int handle) {
    SampleSlot* slot = nullptr;
    int voice = 0;
    DirectSoundBuffer8* buffer = voice_of(handle, &slot, &voice);
    bool readable = false;
    // No device check is needed: shutdown empties the used slots, so voice_of then finds nothing.
    return buffer != nullptr && is_playing(buffer, &readable) ? 1 : 0;
}
