/*
 * Holds the rules common to all devices: reference counts, data format, cooperation and the
 * acquisition state, with virtual hooks for what differs. Reads take waiting input events first,
 * which may deliver keys, motion or a lost focus to this device, then check readable(), and only
 * then call the hook. Acquisition goes from None or Lost to Acquired in acquire, back to None in
 * unacquire, and to Lost through loseAcquisition.
 */
#include "host/dinput/DirectInputDevice8.h"

#include "host/dinput/DirectInput8.h"
#include "host/dinput/dinput_events.h"

#include <cstdio>

namespace {

// True when just one of the two is set: both or neither gives false.
bool one_of(std::uint32_t flags, std::uint32_t a, std::uint32_t b) {
    return ((flags & a) != 0) != ((flags & b) != 0);
}

} // namespace

DinputDeviceInstance dinput_device_instance(const DinputGuid& guid, std::uint32_t type,
                                            const char* name) {
    DinputDeviceInstance info{};
    info.instance = guid;
    info.product = guid;
    info.type = type;
    std::snprintf(info.instanceName, sizeof(info.instanceName), "%s", name);
    std::snprintf(info.productName, sizeof(info.productName), "%s", name);
    return info;
}

DirectInputDevice8::DirectInputDevice8(DirectInput8* owner, DinputDataFormat format,
                                       const DinputDeviceInstance& info)
    : owner_(owner), nativeFormat_(format), info_(info) {
    // The reference keeps the DirectInput object, and with it SDL's subsystems and the event
    // layer, running as long as the device.
    owner_->addRef();
    dinput_events_watch(this);
}

DirectInputDevice8::~DirectInputDevice8() {
    // Unwatched first, so no event reaches a device being destroyed; the release comes last
    // because it may destroy the owner and close the event layer.
    dinput_events_unwatch(this);
    owner_->release();
}

std::uint32_t DirectInputDevice8::addRef() {
    return ++references_;
}

std::uint32_t DirectInputDevice8::release() {
    std::uint32_t left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT DirectInputDevice8::getCapabilities(DinputCaps* caps) {
    // The caller must fill in size beforehand. It is checked before the record is cleared, then
    // written again because clearing wipes it.
    if (caps == nullptr || caps->size != sizeof(DinputCaps)) {
        return DIERR_INVALIDPARAM;
    }
    *caps = DinputCaps{};
    caps->size = sizeof(DinputCaps);
    caps->type = info_.type;
    fillCapabilities(caps);
    if (attached()) {
        caps->flags |= DIDC_ATTACHED;
    }
    return DI_OK;
}

HRESULT DirectInputDevice8::getDeviceInfo(DinputDeviceInstance* info) {
    if (info == nullptr) {
        return DIERR_INVALIDPARAM;
    }
    *info = info_;
    return DI_OK;
}

HRESULT DirectInputDevice8::enumObjects(DinputEnumObjectsCallback callback, void* context,
                                        std::uint32_t flags) {
    if (callback == nullptr) {
        return DIERR_INVALIDPARAM;
    }
    int count = objectCount();
    for (int i = 0; i < count; ++i) {
        DinputObjectInstance item{};
        object(i, &item);
        // Only the low byte holds type bits; the object's number lies above it and must not take
        // part in the match. One shared bit is enough to be listed.
        if (flags != DIDFT_ALL && (item.type & flags & 0xFFu) == 0) {
            continue;
        }
        if (callback(&item, context) == DIENUM_STOP) {
            break;
        }
    }
    return DI_OK;
}

HRESULT DirectInputDevice8::setDataFormat(DinputDataFormat format) {
    if (format != nativeFormat_) {
        return DIERR_INVALIDPARAM;
    }
    format_ = format;
    return DI_OK;
}

// A rejected call keeps the earlier setting. The foreground flag is looked at in acquire and
// focusLost, not here.
HRESULT DirectInputDevice8::setCooperativeLevel(Win32Window, std::uint32_t flags) {
    if (!one_of(flags, DISCL_EXCLUSIVE, DISCL_NONEXCLUSIVE) ||
        !one_of(flags, DISCL_FOREGROUND, DISCL_BACKGROUND)) {
        return DIERR_INVALIDPARAM;
    }
    cooperation_ = flags;
    return DI_OK;
}

HRESULT DirectInputDevice8::setBufferSize(std::uint32_t entries) {
    return keepEvents(entries);
}

HRESULT DirectInputDevice8::acquire() {
    // Events from before the acquisition are delivered while the device still ignores them, and
    // the focus is current for the foreground check below.
    dinput_events_take();
    if (format_ == DINPUT_FORMAT_NONE) {
        return DIERR_INVALIDPARAM;
    }
    if (acquired()) {
        return DI_NOEFFECT;
    }
    if (!attached()) {
        return DIERR_UNPLUGGED;
    }
    if ((cooperation_ & DISCL_FOREGROUND) != 0 && !dinput_events_foreground()) {
        return DIERR_OTHERAPPHASPRIO;
    }
    // A lost device comes back this way too. The state changes before the hook runs, so acquired()
    // is already true inside it.
    acquisition_ = Acquisition::Acquired;
    acquisitionStarted();
    return DI_OK;
}

// A lost device is not acquired either, so this leaves it Lost and reads go on answering
// DIERR_INPUTLOST.
HRESULT DirectInputDevice8::unacquire() {
    if (!acquired()) {
        return DI_NOEFFECT;
    }
    acquisition_ = Acquisition::None;
    acquisitionEnded();
    return DI_OK;
}

HRESULT DirectInputDevice8::poll() {
    dinput_events_take();
    // Checked after the events are taken, since one of them may have cost a foreground device its
    // acquisition.
    HRESULT result = readable();
    return di_failed(result) ? result : pollDevice();
}

HRESULT DirectInputDevice8::getDeviceState(std::uint32_t size, void* state) {
    dinput_events_take();
    // readState copies without knowing the target's size, so the exact match here is what protects
    // the caller's memory.
    if (state == nullptr || size != stateSize()) {
        return DIERR_INVALIDPARAM;
    }
    HRESULT result = readable();
    if (di_failed(result)) {
        return result;
    }
    readState(state);
    return DI_OK;
}

HRESULT DirectInputDevice8::getDeviceData(std::uint32_t itemSize, DinputDeviceData* items,
                                          std::uint32_t* count) {
    dinput_events_take();
    if (count == nullptr || itemSize != sizeof(DinputDeviceData)) {
        return DIERR_INVALIDPARAM;
    }
    HRESULT result = readable();
    if (di_failed(result)) {
        *count = 0;
        return result;
    }
    return takeEvents(items, count);
}

void DirectInputDevice8::keyEvent(int, bool, bool, std::uint32_t) {}

void DirectInputDevice8::textEvent(unsigned) {}

void DirectInputDevice8::mouseMoved(int, int, int) {}

// A background device stays acquired and goes on receiving events.
void DirectInputDevice8::focusLost() {
    if (acquired() && (cooperation_ & DISCL_FOREGROUND) != 0) {
        loseAcquisition();
    }
}

// Does nothing unless acquired, so a device that was never acquired does not turn Lost and
// acquisitionEnded runs once per acquisition.
void DirectInputDevice8::loseAcquisition() {
    if (acquired()) {
        acquisition_ = Acquisition::Lost;
        acquisitionEnded();
    }
}

void DirectInputDevice8::object(int, DinputObjectInstance*) {}

// The answers of a device without an event buffer; the keyboard overrides both this and
// takeEvents.
HRESULT DirectInputDevice8::keepEvents(std::uint32_t) {
    return DIERR_INVALIDPARAM;
}

HRESULT DirectInputDevice8::takeEvents(DinputDeviceData*, std::uint32_t* count) {
    *count = 0;
    return DIERR_NOTBUFFERED;
}

// Also notices an unplugged device: the acquisition is dropped here, and the last line then
// answers DIERR_INPUTLOST in the same call. A device never acquired, or given up by unacquire,
// answers DIERR_NOTACQUIRED.
HRESULT DirectInputDevice8::readable() {
    if (acquired()) {
        if (attached()) {
            return DI_OK;
        }
        loseAcquisition();
    }
    return acquisition_ == Acquisition::Lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
}
