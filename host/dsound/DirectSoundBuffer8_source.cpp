// The OpenAL source of a playing buffer: binding, the controls applied to it,
// the ring of a streamed buffer and the 3-D placement.
#include "host/dsound/DirectSound8.h"
#include "host/dsound/DirectSoundBuffer8.h"
#include "host/dsound/dsound_device.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kHalfPi = 1.57079632679f;

// The divisor is 2000 because a factor of ten in amplitude is 20 decibels and the value is in
// hundredths: -600 gives about 0.5. At -10000 the gain is 0.00001, not exactly 0.
float gain_of(std::int32_t hundredthsOfDecibel) {
    return std::pow(10.0f, static_cast<float>(hundredthsOfDecibel) / 2000.0f);
}

// Where a 2-D voice stands for its pan: the attenuated side's gain g takes
// the voice from the centre (g = 1) to the far side (g = 0) along the circle
// in front of the listener.
void pan_position(std::int32_t pan, float out[3]) {
    // The side runs from -1 to 1 and scales a quarter turn: pan -600 gives g = 0.501, side =
    // -0.499 and a position of about (-0.71, 0, -0.71).
    float side = 0.0f;
    if (pan < 0) {
        side = -(1.0f - gain_of(pan));
    } else if (pan > 0) {
        side = 1.0f - gain_of(-pan);
    }
    out[0] = std::sin(side * kHalfPi);
    out[1] = 0.0f;
    out[2] = -std::cos(side * kHalfPi);
}

// Uploads a segment of a streamed buffer into its OpenAL buffer; mono data
// goes up as stereo, both channels alike, so that it plays direct.
void upload_segment(DsStreamRing& ring, int segment, const DsWaveFormat& format) {
    const std::uint8_t* from = ring.bytes.data() + ring.start(segment);
    // OpenAL refuses data that ends inside a sample frame, so the length is cut to whole blocks:
    // 1023 bytes with a block of 4 upload as 1020.
    std::uint32_t length = ring.length(segment) / format.blockAlign * format.blockAlign;
    if (format.channels == 1) {
        std::uint32_t width = format.blockAlign;
        ring.upload.resize(length * 2);
        for (std::uint32_t i = 0; i < length; i += width) {
            std::memcpy(&ring.upload[2 * i], from + i, width);
            std::memcpy(&ring.upload[2 * i + width], from + i, width);
        }
        from = ring.upload.data();
        length *= 2;
    }
    alBufferData(ring.buffers[segment], ds_al_format(2, format.bitsPerSample), from,
                 static_cast<ALsizei>(length), static_cast<ALsizei>(format.samplesPerSec));
}

} // namespace

HRESULT DirectSoundBuffer8::startSource() {
    DsDeviceState& state = *object->state;
    if (!streamed() && sample->stale) {
        // Clears any earlier error, so that the check after the upload reports on this upload
        // alone.
        alGetError();
        std::uint32_t length = size / format.blockAlign * format.blockAlign;
        alBufferData(sample->buffer, ds_al_format(format.channels, format.bitsPerSample),
                     sample->bytes.data(), static_cast<ALsizei>(length),
                     static_cast<ALsizei>(format.samplesPerSec));
        // A duplicate playing the data keeps the upload for a later play.
        sample->stale = alGetError() != AL_NO_ERROR;
    }
    source = ds_take_source(state);
    if (source == 0) {
        return DSERR_ALLOCATED;
    }
    bool direct = streamed() || format.channels == 2;
    // A 2-D source is placed relative to the listener, so the listener's movement leaves its pan
    // alone.
    alSourcei(source, AL_SOURCE_RELATIVE, is3d() ? AL_FALSE : AL_TRUE);
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, direct ? AL_TRUE : AL_FALSE);
    // A pooled source may still carry the settings of the buffer that had it before, so the
    // controls are applied again before it plays.
    applyRolloff(state.listener.rolloff);
    applyGain();
    applyPitch();
    applyPlacement();
    if (streamed()) {
        DsStreamRing& r = *ring;
        r.head = static_cast<int>(position / r.segmentBytes);
        // The last segment also takes what the division left over, so a position in that tail
        // divides past the end: with 6003 bytes in 6 segments of 1000, position 6001 gives 6 and
        // is brought back to 5.
        if (r.head >= r.segments) {
            r.head = r.segments - 1;
        }
        r.queued = 0;
        // Without looping only the segments up to the end of the memory are queued; looping queues
        // the full circle, from head 4 of 6 as 4, 5, 0, 1, 2, 3.
        int count = looping ? r.segments : r.segments - r.head;
        for (int i = 0; i < count; ++i) {
            int segment = (r.head + i) % r.segments;
            upload_segment(r, segment, format);
            alSourceQueueBuffers(source, 1, &r.buffers[segment]);
            r.written[segment] = false;
            ++r.queued;
        }
        // The ring loops by queueing its segments again. A looping source would repeat its queue
        // and report no buffers as processed, and advanceRing counts on that report.
        alSourcei(source, AL_LOOPING, AL_FALSE);
    } else {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(sample->buffer));
        alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        alSourcei(source, AL_BYTE_OFFSET, static_cast<ALint>(position));
    }
    alSourcePlay(source);
    playing = true;
    return DS_OK;
}

void DirectSoundBuffer8::releaseSource() {
    if (source != 0) {
        ds_give_source(*object->state, source);
        source = 0;
    }
    if (streamed()) {
        ring->queued = 0;
    }
    playing = false;
}

void DirectSoundBuffer8::reapEnded() {
    if (source == 0) {
        return;
    }
    // A stopped source does not mean the end for a looping ring, which may only have run dry, so
    // advanceRing decides.
    if (streamed()) {
        advanceRing();
        return;
    }
    ALint now = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &now);
    if (now == AL_STOPPED) {
        releaseSource();
        position = 0;
    }
}

bool DirectSoundBuffer8::advanceRing() {
    if (source == 0) {
        return false;
    }
    DsStreamRing& r = *ring;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && r.queued > 0; ++i) {
        ALuint done = 0;
        alSourceUnqueueBuffers(source, 1, &done);
        // OpenAL hands buffers back in queue order, so head keeps step with them. Clearing the
        // flag means that only a write made after this point queues the segment again.
        r.written[r.head] = false;
        r.head = (r.head + 1) % r.segments;
        --r.queued;
    }
    if (!looping) {
        if (r.queued == 0) {
            releaseSource();
            position = 0;
            return false;
        }
        return true;
    }
    // Every segment played before any was written again: the ring plays
    // round once more as it stands.
    bool starved = r.queued == 0;
    if (starved) {
        for (int s = 0; s < r.segments; ++s) {
            r.written[s] = true;
        }
    }
    while (r.queued < r.segments) {
        // The next segment follows the last one queued: head 2 with 4 queued gives (2 + 4) % 6 =
        // 0. Stopping at the first unwritten one keeps the ring in order.
        int segment = (r.head + r.queued) % r.segments;
        if (!r.written[segment]) {
            break;
        }
        upload_segment(r, segment, format);
        alSourceQueueBuffers(source, 1, &r.buffers[segment]);
        r.written[segment] = false;
        ++r.queued;
    }
    ALint now = AL_PLAYING;
    alGetSourcei(source, AL_SOURCE_STATE, &now);
    // A source that ran out of buffers stops, and queueing more does not start it again.
    if (now != AL_PLAYING && r.queued > 0) {
        alSourcePlay(source);
    }
    return true;
}

void DirectSoundBuffer8::applyGain() const {
    if (source != 0) {
        alSourcef(source, AL_GAIN, gain_of(volume));
    }
}

void DirectSoundBuffer8::applyPitch() const {
    if (source != 0) {
        float hz = frequency != DSBFREQUENCY_ORIGINAL ? static_cast<float>(frequency)
                                                      : static_cast<float>(format.samplesPerSec);
        // A frequency of 22050 on a 44100 Hz format gives pitch 0.5.
        alSourcef(source, AL_PITCH, hz / static_cast<float>(format.samplesPerSec));
    }
}

void DirectSoundBuffer8::applyRolloff(float rolloff) const {
    if (source != 0) {
        // Rolloff 0 takes distance out of the gain, so a 2-D buffer need not reset the distances a
        // 3-D one left on the source.
        alSourcef(source, AL_ROLLOFF_FACTOR, is3d() ? rolloff : 0.0f);
    }
}

void DirectSoundBuffer8::applyPlacement() const {
    if (source == 0) {
        return;
    }
    float at[3] = {0.0f, 0.0f, 0.0f};
    float moving[3] = {0.0f, 0.0f, 0.0f};
    if (is3d()) {
        ds_to_openal(placed.position, at);
        ds_to_openal(placed.velocity, moving);
        alSourcef(source, AL_REFERENCE_DISTANCE, placed.minDistance);
        alSourcef(source, AL_MAX_DISTANCE, placed.maxDistance);
    } else if ((flags & DSBCAPS_CTRLPAN) != 0 && !streamed()) {
        pan_position(pan, at);
    }
    alSourcefv(source, AL_POSITION, at);
    alSourcefv(source, AL_VELOCITY, moving);
}

void DirectSoundBuffer8::place(PlacementChange change, const float values[3], std::uint32_t apply) {
    if (apply == DS3D_DEFERRED) {
        // The first deferred change starts from a copy of the applied settings, because the commit
        // replaces the whole record and the untouched fields must keep their values.
        if (!hasPending) {
            pending = placed;
            hasPending = true;
        }
        change(pending, values);
        return;
    }
    // Applied now, and kept in what waits so the commit does not undo it.
    change(placed, values);
    if (hasPending) {
        change(pending, values);
    }
    applyPlacement();
}

void DirectSoundBuffer8::commitPlacement() {
    if (hasPending) {
        placed = pending;
        hasPending = false;
        applyPlacement();
    }
}
