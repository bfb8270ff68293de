#pragma once

#include "host/dsound/dsound_types.h"

class DirectSoundBuffer8;
class DirectSound3DListener8;
struct DsDeviceState;

// The DirectSound object, on an OpenAL Soft device and its context: buffers
// are made from it, and the primary buffer's format is the device's mixing
// format. The setting VARNOK_SOUND=loopback opens OpenAL Soft's loopback
// device in place of the default one: nothing is played, and the mix is
// rendered on demand (dsound_loopback_render).
//
// One object at a time (OpenAL's current context is the process's);
// reference counted: dsound_create8 gives one reference, each buffer holds
// one more, and the object goes with the last release. Every operation of the
// object, its buffers and its listener may be called from any thread: they
// take the object's lock. A source (an OpenAL voice) is bound to a buffer
// only while it plays, so any number of buffers may exist.
class DirectSound8 {
public:
    DirectSound8(const DirectSound8&) = delete;
    DirectSound8& operator=(const DirectSound8&) = delete;

    std::uint32_t addRef();
    // Result: the references left; the object is gone at 0.
    std::uint32_t release();

    // Secondary rates 100 to 100000 Hz; the 3-D voices are the context's mono
    // sources less the one the music takes, or the setting VARNOK_SOUND_VOICES
    // when it is a number above 0.
    HRESULT getCaps(DsCaps* caps);
    // Any window (OpenAL plays whatever has the focus); DSERR_INVALIDPARAM for
    // a level other than DSSCL_NORMAL to DSSCL_WRITEPRIMARY.
    HRESULT setCooperativeLevel(DsWindow window, std::uint32_t level);
    // The primary buffer (DSBCAPS_PRIMARYBUFFER, no size, no format) or a
    // secondary one of DSBSIZE_MIN to DSBSIZE_MAX bytes in a format that
    // ds_format_valid takes.
    // DSBCAPS_CTRL3D takes mono only and not with DSBCAPS_CTRLPAN.
    // DSBCAPS_GETCURRENTPOSITION2 makes a streamed buffer (DirectSoundBuffer8).
    // Results: DS_OK with *buffer set; DSERR_INVALIDPARAM for null records,
    // sizes or control sets refused; DSERR_BADFORMAT for a format refused.
    HRESULT createSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer8** buffer);
    // A buffer that plays the same sample data as a secondary buffer that is
    // not streamed, with the original's volume, pan, frequency and 3-D
    // settings; it does not play. DSERR_INVALIDCALL for the primary buffer
    // or a streamed one.
    HRESULT duplicateSoundBuffer(DirectSoundBuffer8* original, DirectSoundBuffer8** duplicate);

    // Whether the object mixes on the loopback device.
    bool loopback() const;

private:
    friend HRESULT dsound_create8(DirectSound8** object);
    friend int dsound_loopback_render(void* samples, int frames);
    friend class DirectSoundBuffer8;
    friend class DirectSound3DBuffer8;
    friend class DirectSound3DListener8;

    explicit DirectSound8(DsDeviceState* state);
    ~DirectSound8();

    DsDeviceState* state;
};

// Opens the device (VARNOK_SOUND picks the loopback device) with a context
// mixing 22050 Hz, 2 channels, 16 bits until the primary buffer's format is
// set. Results: DS_OK with *object set; DSERR_NODRIVER when no device or
// context can be had; DSERR_ALLOCATED while another object lives.
HRESULT dsound_create8(DirectSound8** object);

// Whether the format is PCM that a secondary buffer can hold and the device
// can mix: 1 or 2 channels of 8 or 16 bits, a block alignment of channels x
// bytes per sample, rate x block bytes per second, a rate of 100 to 100000 Hz.
bool ds_format_valid(const DsWaveFormat* format);

// Renders the next frames of the loopback device's mix into samples, in the
// primary buffer's format (interleaved, frames x block alignment bytes).
// Result 0; -1 when no object lives on the loopback device or frames is below
// 1.
int dsound_loopback_render(void* samples, int frames);
