/*
 * Turns the 3-D calls of buffers and of the listener into changes of the device's shared state,
 * made under the device lock. A buffer setter hands its change to the buffer's place. A listener
 * setter goes through set_listener, which either changes the live listener and sends it to OpenAL
 * at once or collects the change in state.pending. commitDeferredSettings then makes the collected
 * listener current and has the listed buffers commit their own placements. Neither interface
 * counts references itself; it passes the calls to the buffer or object it belongs to.
 */
#include "host/dsound/DirectSound3D.h"

#include "host/dsound/DirectSound8.h"
#include "host/dsound/DirectSoundBuffer8.h"
#include "host/dsound/dsound_device.h"

namespace {

void copy3(float to[3], const float from[3]) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Sends position, velocity and orientation to the current OpenAL context. Orientation is one array
// of six floats, the front direction first and the top direction after it. The rolloff factor is
// not sent here because OpenAL keeps it per source, so the callers hand it to the buffers.
void apply_listener(const DsListenerSettings& listener) {
    float at[3];
    float moving[3];
    float orientation[6];
    ds_to_openal(listener.position, at);
    ds_to_openal(listener.velocity, moving);
    ds_to_openal(listener.front, orientation);
    ds_to_openal(listener.top, orientation + 3);
    alListenerfv(AL_POSITION, at);
    alListenerfv(AL_VELOCITY, moving);
    alListenerfv(AL_ORIENTATION, orientation);
}

} // namespace

std::uint32_t DirectSound3DBuffer8::addRef() {
    return buffer->addRef();
}

std::uint32_t DirectSound3DBuffer8::release() {
    return buffer->release();
}

HRESULT DirectSound3DBuffer8::setPosition(float x, float y, float z, std::uint32_t apply) {
    const float values[3] = {x, y, z};
    std::lock_guard<std::mutex> hold(buffer->object->state->lock);
    buffer->place([](DirectSoundBuffer8::Placement& p, const float v[3]) { copy3(p.position, v); },
                  values, apply);
    return DS_OK;
}

HRESULT DirectSound3DBuffer8::setVelocity(float x, float y, float z, std::uint32_t apply) {
    const float values[3] = {x, y, z};
    std::lock_guard<std::mutex> hold(buffer->object->state->lock);
    buffer->place([](DirectSoundBuffer8::Placement& p, const float v[3]) { copy3(p.velocity, v); },
                  values, apply);
    return DS_OK;
}

HRESULT DirectSound3DBuffer8::setMinDistance(float distance, std::uint32_t apply) {
    // Written as a negated comparison so that NaN is refused along with 0 and negative values.
    if (!(distance > 0.0f)) {
        return DSERR_INVALIDPARAM;
    }
    const float values[3] = {distance, 0.0f, 0.0f};
    std::lock_guard<std::mutex> hold(buffer->object->state->lock);
    buffer->place([](DirectSoundBuffer8::Placement& p, const float v[3]) { p.minDistance = v[0]; },
                  values, apply);
    return DS_OK;
}

HRESULT DirectSound3DBuffer8::setMaxDistance(float distance, std::uint32_t apply) {
    if (!(distance > 0.0f)) {
        return DSERR_INVALIDPARAM;
    }
    const float values[3] = {distance, 0.0f, 0.0f};
    std::lock_guard<std::mutex> hold(buffer->object->state->lock);
    buffer->place([](DirectSoundBuffer8::Placement& p, const float v[3]) { p.maxDistance = v[0]; },
                  values, apply);
    return DS_OK;
}

HRESULT DirectSound3DBuffer8::getPosition(float* x, float* y, float* z) {
    if (x == nullptr || y == nullptr || z == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // Reads placed, so a deferred position that still waits for the commit does not show here.
    std::lock_guard<std::mutex> hold(buffer->object->state->lock);
    *x = buffer->placed.position[0];
    *y = buffer->placed.position[1];
    *z = buffer->placed.position[2];
    return DS_OK;
}

std::uint32_t DirectSound3DListener8::addRef() {
    return object->addRef();
}

std::uint32_t DirectSound3DListener8::release() {
    return object->release();
}

namespace {

// Applies a listener setting now or keeps it for the commit (lock held).
template <typename Change>
void set_listener(DsDeviceState& state, std::uint32_t apply, Change change) {
    if (apply == DS3D_DEFERRED) {
        // The first deferred change starts from a copy of the whole live listener, because the
        // commit replaces every field; later ones add to the same copy.
        if (!state.listenerPending) {
            state.pending = state.listener;
            state.listenerPending = true;
        }
        change(state.pending);
        return;
    }
    change(state.listener);
    // An immediate change also goes into a waiting set, or the commit would put the old value
    // back. With position (1, 0, 0) deferred and then rolloff 2 set at once, the commit keeps
    // both.
    if (state.listenerPending) {
        change(state.pending);
    }
    apply_listener(state.listener);
    for (DirectSoundBuffer8* buffer : state.buffers) {
        buffer->applyRolloff(state.listener.rolloff);
    }
}

} // namespace

HRESULT DirectSound3DListener8::setPosition(float x, float y, float z, std::uint32_t apply) {
    const float values[3] = {x, y, z};
    DsDeviceState& state = *object->state;
    std::lock_guard<std::mutex> hold(state.lock);
    set_listener(state, apply, [&](DsListenerSettings& l) { copy3(l.position, values); });
    return DS_OK;
}

HRESULT DirectSound3DListener8::setVelocity(float x, float y, float z, std::uint32_t apply) {
    const float values[3] = {x, y, z};
    DsDeviceState& state = *object->state;
    std::lock_guard<std::mutex> hold(state.lock);
    set_listener(state, apply, [&](DsListenerSettings& l) { copy3(l.velocity, values); });
    return DS_OK;
}

HRESULT DirectSound3DListener8::setOrientation(float frontX, float frontY, float frontZ, float topX,
                                               float topY, float topZ, std::uint32_t apply) {
    const float front[3] = {frontX, frontY, frontZ};
    const float top[3] = {topX, topY, topZ};
    DsDeviceState& state = *object->state;
    std::lock_guard<std::mutex> hold(state.lock);
    set_listener(state, apply, [&](DsListenerSettings& l) {
        copy3(l.front, front);
        copy3(l.top, top);
    });
    return DS_OK;
}

HRESULT DirectSound3DListener8::setRolloffFactor(float rolloff, std::uint32_t apply) {
    // NaN fails both comparisons and is refused too.
    if (!(rolloff >= 0.0f && rolloff <= 10.0f)) {
        return DSERR_INVALIDPARAM;
    }
    DsDeviceState& state = *object->state;
    std::lock_guard<std::mutex> hold(state.lock);
    set_listener(state, apply, [&](DsListenerSettings& l) { l.rolloff = rolloff; });
    return DS_OK;
}

HRESULT DirectSound3DListener8::commitDeferredSettings() {
    DsDeviceState& state = *object->state;
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.listenerPending) {
        state.listener = state.pending;
        state.listenerPending = false;
        apply_listener(state.listener);
    }
    // Runs even when no listener setting waits, since buffers hold deferred placements of their
    // own. One hold of the lock covers listener and buffers, so no other call that takes it sees
    // half a commit.
    for (DirectSoundBuffer8* buffer : state.buffers) {
        buffer->applyRolloff(state.listener.rolloff);
        buffer->commitPlacement();
    }
    return DS_OK;
}
