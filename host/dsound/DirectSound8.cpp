/*
 * Opens and closes the OpenAL device and context behind the DirectSound object, and makes and
 * duplicates its buffers. dsound_create8 fills a DsDeviceState, which the object, its buffers and
 * its listener share from then on. Sources move between the state's free list and the buffers
 * through ds_take_source and ds_give_source. Two locks are in use: live_lock for which object
 * lives and for loopback rendering, the state's own lock for its counts, buffers and settings. The
 * last release closes the device, and since each buffer holds a reference, that comes after the
 * buffers are gone.
 */
#include "host/dsound/DirectSound8.h"

#include "host/dsound/DirectSoundBuffer8.h"
#include "host/dsound/dsound_device.h"
#include "host/host_env.h"

#include <algorithm>
#include <cstring>

namespace {

// The live object; its lock guards the pointer and the loopback rendering.
std::mutex live_lock;
DirectSound8* live_object = nullptr;

constexpr std::uint32_t kFirstRate = 22050;
// The source the music takes beside the voices of the samples.
constexpr ALCint kMusicSources = 1;

// The context's attributes for a mixing format: the loopback device is told
// its channels and sample type; a device with output takes the rate only.
void mix_attributes(const DsDeviceState& state, const DsWaveFormat& format, ALCint out[7]) {
    // The list is name and value pairs ended by 0. The loopback case fills the array exactly,
    // three pairs and the 0 making 7 entries; otherwise 3 are used.
    int n = 0;
    if (state.loopback) {
        out[n++] = ALC_FORMAT_CHANNELS_SOFT;
        out[n++] = format.channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
        out[n++] = ALC_FORMAT_TYPE_SOFT;
        out[n++] = format.bitsPerSample == 8 ? ALC_UNSIGNED_BYTE_SOFT : ALC_SHORT_SOFT;
    }
    out[n++] = ALC_FREQUENCY;
    out[n++] = static_cast<ALCint>(format.samplesPerSec);
    out[n] = 0;
}

// Derives the dependent fields: 22050 Hz, 2 channels and 16 bits give a block of 4 bytes and 88200
// bytes per second.
DsWaveFormat pcm_format(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
    auto block = static_cast<std::uint16_t>(channels * bits / 8);
    return {DS_WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

// Also closes a state that was only partly opened, hence the null checks. The sources go while
// their context is still current, the context is made non-current before it is destroyed, and the
// device is closed last.
void close_state(DsDeviceState* state) {
    if (state->context != nullptr) {
        if (!state->freeSources.empty()) {
            alDeleteSources(static_cast<ALsizei>(state->freeSources.size()),
                            state->freeSources.data());
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(state->context);
    }
    if (state->device != nullptr) {
        alcCloseDevice(state->device);
    }
    delete state->listenerInterface;
    delete state;
}

} // namespace

// Runs when the last buffer sharing the data lets go of it; the name 0 means that there is no
// OpenAL buffer to delete.
DsSampleData::~DsSampleData() {
    if (buffer != 0) {
        alDeleteBuffers(1, &buffer);
    }
}

DsStreamRing::~DsStreamRing() {
    alDeleteBuffers(SEGMENTS, buffers);
}

ALenum ds_al_format(int channels, int bits) {
    if (channels == 1) {
        return bits == 8 ? AL_FORMAT_MONO8 : bits == 16 ? AL_FORMAT_MONO16 : 0;
    }
    if (channels == 2) {
        return bits == 8 ? AL_FORMAT_STEREO8 : bits == 16 ? AL_FORMAT_STEREO16 : 0;
    }
    return 0;
}

// Tag, channels and bits are tested first, so block is 1, 2 or 4 below. A stereo 16-bit format at
// 22050 Hz passes only with blockAlign 4 and avgBytesPerSec 88200.
bool ds_format_valid(const DsWaveFormat* format) {
    if (format == nullptr || format->formatTag != DS_WAVE_FORMAT_PCM ||
        ds_al_format(format->channels, format->bitsPerSample) == 0) {
        return false;
    }
    std::uint32_t block = format->channels * format->bitsPerSample / 8u;
    return format->blockAlign == block && format->samplesPerSec >= DSBFREQUENCY_MIN &&
           format->samplesPerSec <= DSBFREQUENCY_MAX &&
           format->avgBytesPerSec == format->samplesPerSec * block;
}

ALuint ds_take_source(DsDeviceState& state) {
    if (!state.freeSources.empty()) {
        ALuint source = state.freeSources.back();
        state.freeSources.pop_back();
        return source;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Clears an older error, so that the check below sees only what alGenSources reports.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR && source != 0) {
            return source;
        }
        // The context's sources are all bound: take back those of buffers
        // that have played to their end.
        for (DirectSoundBuffer8* buffer : state.buffers) {
            buffer->reapEnded();
        }
        if (!state.freeSources.empty()) {
            // Goes one level deep only: the free list is not empty now, so the call returns at its
            // first test.
            return ds_take_source(state);
        }
    }
    return 0;
}

// The source is stopped first because OpenAL refuses to change the buffer of a playing one;
// setting buffer 0 also drops a queue. Gain, pitch and looping stay as they were, so the next user
// must set its own.
void ds_give_source(DsDeviceState& state, ALuint source) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    state.freeSources.push_back(source);
}

HRESULT dsound_create8(DirectSound8** object) {
    if (object == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *object = nullptr;
    std::lock_guard<std::mutex> hold(live_lock);
    if (live_object != nullptr) {
        return DSERR_ALLOCATED;
    }
    auto* state = new DsDeviceState;
    state->loopback = std::strcmp(host_env_text("VARNOK_SOUND", ""), "loopback") == 0;
    state->mixFormat = pcm_format(kFirstRate, 2, 16);
    if (state->loopback) {
        // Both functions are looked up on the null device because none is open yet. If either is
        // missing, no device is opened and the result is DSERR_NODRIVER.
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        state->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        state->device =
            open != nullptr && state->renderSamples != nullptr ? open(nullptr) : nullptr;
    } else {
        state->device = alcOpenDevice(nullptr);
    }
    if (state->device != nullptr) {
        state->resetDevice = reinterpret_cast<LPALCRESETDEVICESOFT>(
            alcGetProcAddress(state->device, "alcResetDeviceSOFT"));
        ALCint attributes[7];
        mix_attributes(*state, state->mixFormat, attributes);
        state->context = alcCreateContext(state->device, attributes);
    }
    // The order matters: an OpenAL extension can be asked for only with a current context.
    if (state->context == nullptr || alcMakeContextCurrent(state->context) != ALC_TRUE ||
        alIsExtensionPresent("AL_SOFT_direct_channels") != AL_TRUE) {
        close_state(state);
        return DSERR_NODRIVER;
    }
    // With minimum distance 1 and rolloff 1, a sound at distance 3 plays at 1 / (1 + 1 x (3 - 1)),
    // a third of its gain. The clamp keeps the distance between the minimum and the maximum.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    live_object = new DirectSound8(state);
    *object = live_object;
    return DS_OK;
}

int dsound_loopback_render(void* samples, int frames) {
    // Held through the rendering, so that the last release, which deletes the object under the
    // same lock, cannot close the device meanwhile.
    std::lock_guard<std::mutex> hold(live_lock);
    if (live_object == nullptr || !live_object->state->loopback || samples == nullptr ||
        frames < 1) {
        return -1;
    }
    live_object->state->renderSamples(live_object->state->device, samples, frames);
    return 0;
}

DirectSound8::DirectSound8(DsDeviceState* made) : state(made) {
    state->listenerInterface = new DirectSound3DListener8(this);
}

DirectSound8::~DirectSound8() {
    close_state(state);
}

std::uint32_t DirectSound8::addRef() {
    std::lock_guard<std::mutex> hold(state->lock);
    return ++state->refs;
}

std::uint32_t DirectSound8::release() {
    std::uint32_t left = 0;
    {
        // Held only for the count: deleting the object frees the state with this mutex in it, so
        // it must be unlocked by then.
        std::lock_guard<std::mutex> hold(state->lock);
        left = --state->refs;
    }
    if (left == 0) {
        std::lock_guard<std::mutex> hold(live_lock);
        live_object = nullptr;
        delete this;
    }
    return left;
}

bool DirectSound8::loopback() const {
    return state->loopback;
}

HRESULT DirectSound8::getCaps(DsCaps* caps) {
    if (caps == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> hold(state->lock);
    ALCint mono = 0;
    alcGetIntegerv(state->device, ALC_MONO_SOURCES, 1, &mono);
    // A context with 256 mono sources gives 255 voices. The maximum and free counts below get the
    // same number, whatever is playing.
    int voices = std::max(0, mono - kMusicSources);
    int setting = host_env_int("VARNOK_SOUND_VOICES", 0);
    if (setting > 0) {
        voices = setting;
    }
    *caps = {};
    caps->minSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->maxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->maxHw3DAllBuffers = static_cast<std::uint32_t>(voices);
    caps->maxHw3DStaticBuffers = static_cast<std::uint32_t>(voices);
    caps->freeHw3DAllBuffers = static_cast<std::uint32_t>(voices);
    caps->freeHw3DStaticBuffers = static_cast<std::uint32_t>(voices);
    return DS_OK;
}

HRESULT DirectSound8::setCooperativeLevel(DsWindow, std::uint32_t level) {
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> hold(state->lock);
    state->level = level;
    return DS_OK;
}

HRESULT DirectSound8::createSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer8** buffer) {
    if (desc == nullptr || buffer == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *buffer = nullptr;
    if ((desc->flags & DSBCAPS_PRIMARYBUFFER) != 0) {
        if (desc->bufferBytes != 0 || desc->format != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        std::lock_guard<std::mutex> hold(state->lock);
        *buffer = new DirectSoundBuffer8(this, desc->flags, 0, state->mixFormat);
        return DS_OK;
    }
    if (desc->format == nullptr || desc->bufferBytes < DSBSIZE_MIN ||
        desc->bufferBytes > DSBSIZE_MAX) {
        return DSERR_INVALIDPARAM;
    }
    if (!ds_format_valid(desc->format)) {
        return DSERR_BADFORMAT;
    }
    bool is3d = (desc->flags & DSBCAPS_CTRL3D) != 0;
    if (is3d && (desc->format->channels != 1 || (desc->flags & DSBCAPS_CTRLPAN) != 0)) {
        return DSERR_INVALIDPARAM;
    }
    // The constructor adds to the state's reference count and buffer list without locking, so the
    // lock must be held here.
    std::lock_guard<std::mutex> hold(state->lock);
    *buffer = new DirectSoundBuffer8(this, desc->flags, desc->bufferBytes, *desc->format);
    return DS_OK;
}

HRESULT DirectSound8::duplicateSoundBuffer(DirectSoundBuffer8* original,
                                           DirectSoundBuffer8** duplicate) {
    if (original == nullptr || duplicate == nullptr || original->object != this) {
        return DSERR_INVALIDPARAM;
    }
    *duplicate = nullptr;
    if (original->primary() || original->streamed()) {
        return DSERR_INVALIDCALL;
    }
    std::lock_guard<std::mutex> hold(state->lock);
    // Size 0 keeps the constructor from making sample data. The copy then shares the original's,
    // so what is written through one belongs to both.
    auto* copy = new DirectSoundBuffer8(this, original->flags, 0, original->format);
    copy->size = original->size;
    copy->sample = original->sample;
    copy->volume = original->volume;
    copy->pan = original->pan;
    copy->frequency = original->frequency;
    copy->placed = original->placed;
    copy->pending = original->pending;
    copy->hasPending = original->hasPending;
    *duplicate = copy;
    return DS_OK;
}
