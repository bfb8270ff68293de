/*
 * Implements sound buffers in three forms: the primary one, which stands for the mixing format and
 * gives out the listener; a streamed one, which plays through a ring of segments; and a plain one,
 * whose sample data its duplicates share. Settings and sound bytes outlast the OpenAL source,
 * which is bound by startSource and given up by releaseSource; position keeps the place to start
 * from. Calls bring the object up to date with the playback through advanceRing for a stream and
 * reapEnded for a plain buffer. Methods that touch shared state take the device's lock themselves,
 * but the constructor expects it held.
 */
#include "host/dsound/DirectSoundBuffer8.h"

#include "host/dsound/DirectSound8.h"
#include "host/dsound/dsound_device.h"

#include <algorithm>

DirectSoundBuffer8::DirectSoundBuffer8(DirectSound8* owner, std::uint32_t made, std::uint32_t bytes,
                                       const DsWaveFormat& wave)
    : object(owner), flags(made), size(bytes), format(wave) {
    DsDeviceState& state = *object->state;
    // Counted directly because the caller already holds the lock, which object->addRef would try
    // to take again.
    ++state.refs;
    // The primary buffer holds no sound data and stays out of the list, so listener commits and
    // the search for ended buffers pass it by.
    if (primary()) {
        return;
    }
    state.buffers.push_back(this);
    if (bytes == 0) {
        return; // a duplicate: the sample data is the original's
    }
    if ((flags & DSBCAPS_GETCURRENTPOSITION2) != 0) {
        ring = new DsStreamRing;
        // Silence is 0x80 in unsigned 8-bit samples and 0 in signed 16-bit ones.
        ring->bytes.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
        std::uint32_t blocks = bytes / format.blockAlign;
        ring->segments = static_cast<int>(std::min<std::uint32_t>(DsStreamRing::SEGMENTS, blocks));
        // Divides before multiplying so that a segment is made of whole blocks. Were there 4
        // segments, 1002 blocks of 4 bytes would give each 250 blocks, 1000 bytes, with 2 blocks
        // left over.
        ring->segmentBytes =
            blocks / static_cast<std::uint32_t>(ring->segments) * format.blockAlign;
        alGenBuffers(DsStreamRing::SEGMENTS, ring->buffers);
    } else {
        sample = std::make_shared<DsSampleData>();
        sample->bytes.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
        alGenBuffers(1, &sample->buffer);
    }
}

DirectSoundBuffer8::~DirectSoundBuffer8() {
    delete ring;
}

std::uint32_t DirectSoundBuffer8::addRef() {
    std::lock_guard<std::mutex> hold(object->state->lock);
    return ++refs;
}

std::uint32_t DirectSoundBuffer8::release() {
    DirectSound8* owner = object;
    DsDeviceState& state = *owner->state;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (--refs > 0) {
            return refs;
        }
        // The source goes first, since OpenAL does not delete a buffer still attached to one.
        // Leaving the list keeps other calls from reaching the freed object.
        releaseSource();
        auto& list = state.buffers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        delete this;
    }
    // Uses the saved pointer, as this object is gone, and comes after unlocking, as the owner's
    // release takes the same lock and may free it.
    owner->release();
    return 0;
}

HRESULT DirectSoundBuffer8::getStatus(std::uint32_t* status) {
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> hold(object->state->lock);
    reapEnded();
    *status = playing ? DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
}

HRESULT DirectSoundBuffer8::getFrequency(std::uint32_t* hz) {
    if (hz == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> hold(object->state->lock);
    *hz = frequency != DSBFREQUENCY_ORIGINAL ? frequency : format.samplesPerSec;
    return DS_OK;
}

HRESULT DirectSoundBuffer8::getVolume(std::int32_t* out) {
    if (out == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> hold(object->state->lock);
    *out = volume;
    return DS_OK;
}

HRESULT DirectSoundBuffer8::getPan(std::int32_t* out) {
    if (out == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> hold(object->state->lock);
    *out = pan;
    return DS_OK;
}

HRESULT DirectSoundBuffer8::getCurrentPosition(std::uint32_t* play, std::uint32_t* write) {
    std::lock_guard<std::mutex> hold(object->state->lock);
    std::uint32_t at = position;
    std::uint32_t ahead = position;
    if (streamed()) {
        advanceRing();
        // The cursors move in whole segments: play is at the head segment, write at the one after
        // it. With a single segment both are the same.
        at = ring->start(ring->head);
        ahead = ring->start((ring->head + 1) % ring->segments);
    } else if (source != 0) {
        reapEnded();
        // Tested again because reapEnded may have given the source back, in which case position is
        // read anew.
        if (source != 0) {
            ALint offset = 0;
            alGetSourcei(source, AL_BYTE_OFFSET, &offset);
            at = ahead = static_cast<std::uint32_t>(offset);
        } else {
            at = ahead = position;
        }
    }
    if (play != nullptr) {
        *play = at;
    }
    if (write != nullptr) {
        *write = ahead;
    }
    return DS_OK;
}

HRESULT DirectSoundBuffer8::setCurrentPosition(std::uint32_t to) {
    std::lock_guard<std::mutex> hold(object->state->lock);
    if (primary()) {
        return DSERR_INVALIDCALL;
    }
    if (to >= size) {
        return DSERR_INVALIDPARAM;
    }
    // Rounds down to a whole block: with 4-byte blocks, 1003 becomes 1000.
    position = to - to % format.blockAlign;
    if (source == 0) {
        return DS_OK;
    }
    if (streamed()) {
        releaseSource();
        return startSource();
    }
    alSourcei(source, AL_BYTE_OFFSET, static_cast<ALint>(position));
    return DS_OK;
}

HRESULT DirectSoundBuffer8::setFormat(const DsWaveFormat* wave) {
    DsDeviceState& state = *object->state;
    std::lock_guard<std::mutex> hold(state.lock);
    if (!primary()) {
        return DSERR_INVALIDCALL;
    }
    if (state.level < DSSCL_PRIORITY) {
        return DSERR_PRIOLEVELNEEDED;
    }
    if (!ds_format_valid(wave)) {
        return DSERR_BADFORMAT;
    }
    const DsWaveFormat& now = state.mixFormat;
    // Three fields are enough, since in a valid format the block size and byte rate follow from
    // them. An equal format skips the device reset.
    if (wave->samplesPerSec == now.samplesPerSec && wave->channels == now.channels &&
        wave->bitsPerSample == now.bitsPerSample) {
        format = *wave;
        return DS_OK;
    }
    ALCint attributes[7] = {};
    int n = 0;
    if (state.loopback) {
        attributes[n++] = ALC_FORMAT_CHANNELS_SOFT;
        attributes[n++] = wave->channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
        attributes[n++] = ALC_FORMAT_TYPE_SOFT;
        attributes[n++] = wave->bitsPerSample == 8 ? ALC_UNSIGNED_BYTE_SOFT : ALC_SHORT_SOFT;
    }
    attributes[n++] = ALC_FREQUENCY;
    attributes[n++] = static_cast<ALCint>(wave->samplesPerSec);
    // Nothing is stored until the reset succeeds, so a refused format leaves the old one in the
    // state.
    if (state.resetDevice == nullptr || state.resetDevice(state.device, attributes) != ALC_TRUE) {
        return DSERR_BADFORMAT;
    }
    state.mixFormat = *wave;
    format = *wave;
    return DS_OK;
}

HRESULT DirectSoundBuffer8::getFormat(DsWaveFormat* out) {
    if (out == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // The primary buffer answers from the state, because another primary buffer may have changed
    // the mixing format.
    std::lock_guard<std::mutex> hold(object->state->lock);
    *out = primary() ? object->state->mixFormat : format;
    return DS_OK;
}

namespace {

// Whether a control may take a value: the buffer has it and the value lies
// in its range.
HRESULT control_check(std::uint32_t flags, std::uint32_t control, bool inRange) {
    if ((flags & control) == 0) {
        return DSERR_CONTROLUNAVAIL;
    }
    return inRange ? DS_OK : DSERR_INVALIDPARAM;
}

} // namespace

HRESULT DirectSoundBuffer8::setVolume(std::int32_t value) {
    std::lock_guard<std::mutex> hold(object->state->lock);
    HRESULT result =
        control_check(flags, DSBCAPS_CTRLVOLUME, value >= DSBVOLUME_MIN && value <= DSBVOLUME_MAX);
    if (result == DS_OK) {
        // Stored first, because applyGain takes no value and works from the object; the pan and
        // frequency setters keep the same order.
        volume = value;
        applyGain();
    }
    return result;
}

HRESULT DirectSoundBuffer8::setPan(std::int32_t value) {
    std::lock_guard<std::mutex> hold(object->state->lock);
    HRESULT result =
        control_check(flags, DSBCAPS_CTRLPAN, value >= DSBPAN_LEFT && value <= DSBPAN_RIGHT);
    if (result == DS_OK) {
        pan = value;
        applyPlacement();
    }
    return result;
}

HRESULT DirectSoundBuffer8::setFrequency(std::uint32_t value) {
    std::lock_guard<std::mutex> hold(object->state->lock);
    bool inRange =
        value == DSBFREQUENCY_ORIGINAL || (value >= DSBFREQUENCY_MIN && value <= DSBFREQUENCY_MAX);
    HRESULT result = control_check(flags, DSBCAPS_CTRLFREQUENCY, inRange);
    if (result == DS_OK) {
        frequency = value;
        applyPitch();
    }
    return result;
}

HRESULT DirectSoundBuffer8::lock(std::uint32_t offset, std::uint32_t bytes, void** first,
                                 std::uint32_t* firstBytes, void** second,
                                 std::uint32_t* secondBytes, std::uint32_t lockFlags) {
    if (first == nullptr || firstBytes == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    std::lock_guard<std::mutex> hold(object->state->lock);
    if (primary()) {
        return DSERR_INVALIDCALL;
    }
    if ((lockFlags & DSBLOCK_ENTIREBUFFER) != 0) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes > size || bytes == 0) {
        return DSERR_INVALIDPARAM;
    }
    std::uint8_t* memory = streamed() ? ring->bytes.data() : sample->bytes.data();
    // A range past the end wraps to the start: with size 1000, offset 900 and 300 bytes give 100
    // bytes at 900 and 200 at 0.
    std::uint32_t head = std::min(bytes, size - offset);
    *first = memory + offset;
    *firstBytes = head;
    if (second != nullptr) {
        *second = bytes > head ? memory : nullptr;
    }
    if (secondBytes != nullptr) {
        *secondBytes = bytes - head;
    }
    return DS_OK;
}

HRESULT DirectSoundBuffer8::unlock(void* first, std::uint32_t firstBytes, void* second,
                                   std::uint32_t secondBytes) {
    std::lock_guard<std::mutex> hold(object->state->lock);
    if (primary()) {
        return DSERR_INVALIDCALL;
    }
    if (!streamed()) {
        // Only marks the data as changed, with no OpenAL call here. The mark is in the shared
        // sample, so it holds for duplicates too.
        sample->stale = true;
        return DS_OK;
    }
    // A played segment is written once a range reaches its end.
    const std::uint8_t* base = ring->bytes.data();
    const void* pieces[2] = {first, second};
    const std::uint32_t lengths[2] = {firstBytes, secondBytes};
    for (int p = 0; p < 2; ++p) {
        if (pieces[p] == nullptr || lengths[p] == 0) {
            continue;
        }
        auto from = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(pieces[p]) - base);
        for (int s = 0; s < ring->segments; ++s) {
            std::uint32_t end = ring->start(s) + ring->length(s);
            // Counts segments from the head round the ring; the first queued ones are still in
            // use. With 4 segments, head 3 and 2 queued, segments 3 and 0 count as 0 and 1 and are
            // not spent, while 1 and 2 count as 2 and 3 and are.
            bool spent = (s - ring->head + ring->segments) % ring->segments >= ring->queued;
            // A segment filled in parts is marked by the part that reaches its end: one ending at
            // 1000 by the range 600 to 1000, not by 0 to 600.
            if (spent && end > from && end <= from + lengths[p]) {
                ring->written[s] = true;
            }
        }
    }
    advanceRing();
    return DS_OK;
}

// The first two arguments are not used. A buffer that already has a source is not restarted; only
// its looping changes.
HRESULT DirectSoundBuffer8::play(std::uint32_t, std::uint32_t, std::uint32_t playFlags) {
    std::lock_guard<std::mutex> hold(object->state->lock);
    if (primary()) {
        return DS_OK;
    }
    looping = (playFlags & DSBPLAY_LOOPING) != 0;
    if (source != 0) {
        if (!streamed()) {
            alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        }
        return DS_OK;
    }
    return startSource();
}

HRESULT DirectSoundBuffer8::stop() {
    std::lock_guard<std::mutex> hold(object->state->lock);
    if (primary() || source == 0) {
        playing = false;
        return DS_OK;
    }
    // The place is read before the source goes, as the source's offset is lost with it. A stream
    // keeps the start of its head segment.
    if (streamed()) {
        advanceRing();
        position = ring->start(ring->head);
    } else {
        ALint offset = 0;
        alGetSourcei(source, AL_BYTE_OFFSET, &offset);
        position = static_cast<std::uint32_t>(offset);
    }
    releaseSource();
    return DS_OK;
}

HRESULT DirectSoundBuffer8::restore() {
    return DS_OK;
}

HRESULT DirectSoundBuffer8::get3DBuffer(DirectSound3DBuffer8** out) {
    if (out == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *out = nullptr;
    if (!is3d() || primary()) {
        return DSERR_NOINTERFACE;
    }
    // Takes the lock itself, so this method must not hold it. The matching release comes back to
    // this buffer through the 3-D interface.
    addRef();
    *out = &buffer3d;
    return DS_OK;
}

HRESULT DirectSoundBuffer8::getListener(DirectSound3DListener8** out) {
    if (out == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *out = nullptr;
    if (!primary()) {
        return DSERR_NOINTERFACE;
    }
    // The reference is the object's, not this buffer's, so the listener stays usable after the
    // primary buffer is released.
    object->addRef();
    *out = object->state->listenerInterface;
    return DS_OK;
}
