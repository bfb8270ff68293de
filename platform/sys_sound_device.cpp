/*
 * Owns the device, primary buffer and listener as file-wide pointers, whose null state tells the
 * other functions what is open. sys_sound_init builds them in that order and hands each failure
 * after the first to give_up, which releases what exists and passes the error code through.
 * Listener changes are deferred, so they take effect when sys_sound_commit runs. The listener
 * pointer changes under listener_lock because the commit may run on another thread.
 */
#include "platform/sys_sound_device.h"

#include "host/dsound/DirectSound8.h"
#include "host/dsound/DirectSoundBuffer8.h"
#include "host/win32/win32_window.h"
#include "platform/Mutex.h"
#include "platform/sys_music.h"
#include "platform/sys_sound_sample.h"

#include <algorithm>

namespace {

constexpr float kListenerRolloff = 0.7f;
constexpr int kLeastBudget = 4;

constinit DirectSound8* direct_sound = nullptr;
constinit DirectSoundBuffer8* primary_buffer = nullptr;
constinit DirectSound3DListener8* listener = nullptr;
constinit bool listener_taken = false;
// Keeps its last value through a shutdown, as give_up leaves it alone.
constinit int free_voices = 0;
// Held by the commit (on the job worker) while it uses the listener, and by
// whoever releases the listener, so a commit job still under way when the
// sound shuts down finishes first.
Mutex listener_lock;

// Releases what init made so far, last made first.
int give_up(int result) {
    listener_lock.lock();
    if (listener != nullptr) {
        listener->release();
        listener = nullptr;
    }
    listener_lock.unlock();
    if (primary_buffer != nullptr) {
        primary_buffer->release();
        primary_buffer = nullptr;
    }
    if (direct_sound != nullptr) {
        direct_sound->release();
        direct_sound = nullptr;
    }
    return result;
}

} // namespace

int sys_sound_init() {
    sys_sound_shutdown();
    listener_taken = false;
    if (ds_failed(dsound_create8(&direct_sound))) {
        // Null means not initialised to sys_sound_ready and sys_sound_shutdown, so whatever the
        // failed call left here is cleared.
        direct_sound = nullptr;
        return -1;
    }
    DsCaps caps = {};
    if (ds_failed(direct_sound->getCaps(&caps))) {
        return give_up(-2);
    }
    if (ds_failed(direct_sound->setCooperativeLevel(win32_get_focus(), DSSCL_PRIORITY))) {
        return give_up(-3);
    }
    // DirectSound wants size 0 and no format for a primary buffer; setFormat supplies the format
    // below.
    DsBufferDesc desc = {DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, nullptr};
    if (ds_failed(direct_sound->createSoundBuffer(&desc, &primary_buffer))) {
        primary_buffer = nullptr;
        return give_up(-4);
    }
    // 2 channels of 16 bits make 4 bytes a frame, and 22050 x 4 = 88200 bytes a second.
    const DsWaveFormat format = {DS_WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    if (ds_failed(primary_buffer->setFormat(&format))) {
        return give_up(-5);
    }
    if (ds_failed(primary_buffer->play(0, 0, DSBPLAY_LOOPING))) {
        return give_up(-6);
    }
    DirectSound3DListener8* made = nullptr;
    if (ds_failed(primary_buffer->getListener(&made))) {
        return give_up(-7);
    }
    made->setRolloffFactor(kListenerRolloff, DS3D_DEFERRED);
    listener_lock.lock();
    listener = made;
    listener_lock.unlock();
    free_voices = static_cast<int>(caps.freeHw3DStaticBuffers);
    sys_sound_free_all_samples();
    return 0;
}

void sys_sound_shutdown() {
    if (direct_sound == nullptr) {
        return;
    }
    // Music and samples hold buffers made from the device, so they go before it.
    sys_music_stop();
    sys_sound_free_all_samples();
    give_up(0);
}

bool sys_sound_ready() {
    return direct_sound != nullptr;
}

int sys_sound_voice_budget() {
    // A report of 2 gives 4, one of 32 gives 32.
    return std::max(free_voices, kLeastBudget);
}

int sys_sound_take_listener() {
    if (listener_taken) {
        return -1;
    }
    listener_taken = true;
    // The 0 doubles as the listener id that sys_sound_set_listener and sys_sound_commit accept.
    return 0;
}

int sys_sound_set_listener(int id, const SoundListener& record) {
    // Reads listener without the lock: init and give_up, its only writers, run on the same game
    // thread.
    if (id != 0 || listener == nullptr) {
        return -1;
    }
    const float* p = record.position;
    const float* v = record.velocity;
    const float* f = record.front;
    const float* t = record.top;
    listener->setPosition(p[0], p[1], p[2], DS3D_DEFERRED);
    listener->setVelocity(v[0], v[1], v[2], DS3D_DEFERRED);
    listener->setOrientation(f[0], f[1], f[2], t[0], t[1], t[2], DS3D_DEFERRED);
    return 0;
}

int sys_sound_commit(int id) {
    if (id != 0) {
        return -1;
    }
    listener_lock.lock();
    int result = -1;
    if (listener != nullptr) {
        listener->commitDeferredSettings();
        result = 0;
    }
    listener_lock.unlock();
    return result;
}

DirectSound8* sys_sound_object() {
    return direct_sound;
}

DirectSoundBuffer8* sys_sound_primary() {
    return primary_buffer;
}
