#pragma once

// Inside the DirectSound stand-in: the OpenAL device and context of the
// DirectSound object, the sample data shared by duplicates and the ring of a
// streamed buffer. Only host/dsound includes this header.

#include "host/dsound/DirectSound3D.h"
#include "host/dsound/dsound_types.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <mutex>
#include <vector>

class DirectSoundBuffer8;

// The listener's settings in DirectSound's axes.
struct DsListenerSettings {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float front[3] = {0.0f, 0.0f, 1.0f};
    float top[3] = {0.0f, 1.0f, 0.0f};
    float rolloff = DS3D_DEFAULTROLLOFFFACTOR;
};

struct DsDeviceState {
    std::mutex lock;
    std::uint32_t refs = 1;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALCRESETDEVICESOFT resetDevice = nullptr;
    std::uint32_t level = 0;
    DsWaveFormat mixFormat = {};
    std::vector<ALuint> freeSources;
    std::vector<DirectSoundBuffer8*> buffers; // every live secondary buffer
    DsListenerSettings listener;              // applied
    DsListenerSettings pending;               // waiting for the commit
    bool listenerPending = false;
    DirectSound3DListener8* listenerInterface = nullptr;
};

// The sample data of a buffer that is not streamed: its bytes and the OpenAL
// buffer they were last uploaded to. Shared by the buffer and its
// duplicates; the OpenAL buffer is deleted with the last of them.
struct DsSampleData {
    std::vector<std::uint8_t> bytes;
    ALuint buffer = 0;
    bool stale = true; // written since the last upload
    ~DsSampleData();
};

// The ring of a streamed buffer: its memory as up to six segments, each
// uploaded into its own OpenAL buffer when it is queued.
struct DsStreamRing {
    static constexpr int SEGMENTS = 6;
    std::vector<std::uint8_t> bytes;
    int segments = 0;
    std::uint32_t segmentBytes = 0;
    ALuint buffers[SEGMENTS] = {};
    int head = 0;                     // the first queued segment: the play cursor
    int queued = 0;                   // segments queued from head on
    bool written[SEGMENTS] = {};      // played, then written up to its end
    std::vector<std::uint8_t> upload; // a segment as uploaded (mono made stereo)
    ~DsStreamRing();

    std::uint32_t start(int segment) const {
        return static_cast<std::uint32_t>(segment) * segmentBytes;
    }
    std::uint32_t length(int segment) const {
        return segment + 1 < segments ? segmentBytes
                                      : static_cast<std::uint32_t>(bytes.size()) - start(segment);
    }
};

// A vector in OpenAL's axes: DirectSound's are left-handed, OpenAL's
// right-handed, so z turns round.
inline void ds_to_openal(const float in[3], float out[3]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = -in[2];
}

// The OpenAL format of PCM with these channels and bits; 0 for none.
ALenum ds_al_format(int channels, int bits);

// A source from the object's pool, made when the pool is empty; 0 when none
// can be had even after the buffers that played to their end gave theirs
// back (lock held).
ALuint ds_take_source(DsDeviceState& state);
// Puts a source back into the pool, stopped and empty (lock held).
void ds_give_source(DsDeviceState& state, ALuint source);
