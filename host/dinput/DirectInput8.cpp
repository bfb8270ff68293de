/*
 * Creates the DirectInput object, lists devices and makes them by identity. Each object starts the
 * SDL subsystems for itself and stops them when it goes, while live_objects shares one input event
 * layer among all objects: the first opens it, the last closes it. Identities handed out by
 * enumDevices are what createDevice and getDeviceStatus look up again.
 */
#include "host/dinput/DirectInput8.h"

#include "host/dinput/DinputJoystick.h"
#include "host/dinput/DinputKeyboard.h"
#include "host/dinput/DinputMouse.h"
#include "host/dinput/dinput_events.h"

#include <SDL.h>

namespace {

// Objects now in existence, raised in dinput_create8 and lowered in the destructor.
int live_objects = 0;

} // namespace

HRESULT dinput_create8(std::uint32_t version, DirectInput8** input) {
    if (input == nullptr) {
        return DIERR_INVALIDPARAM;
    }
    *input = nullptr;
    if (version != DIRECTINPUT_VERSION) {
        return DIERR_INVALIDPARAM;
    }
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        return DIERR_GENERIC;
    }
    // Set before the joystick subsystem starts, so that it applies from the beginning.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Failure here is not an error: the object still serves keyboard and mouse, and pads_ stays
    // false so that no pad is listed, found or opened through it.
    bool pads = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    auto* object = new DirectInput8(pads);
    if (object == nullptr) {
        if (pads) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        }
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        return DIERR_OUTOFMEMORY;
    }
    if (live_objects++ == 0) {
        dinput_events_open();
    }
    *input = object;
    return DI_OK;
}

// Undoes dinput_create8 in reverse: the event layer closes while SDL's events still run. SDL
// counts subsystem starts, so each quit gives back only this object's own, and the joystick one
// only if it was started.
DirectInput8::~DirectInput8() {
    if (--live_objects == 0) {
        dinput_events_close();
    }
    if (pads_) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

std::uint32_t DirectInput8::addRef() {
    return ++references_;
}

std::uint32_t DirectInput8::release() {
    // Kept in a local because the member is gone after the delete.
    std::uint32_t left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT DirectInput8::enumDevices(std::uint32_t deviceClass, DinputEnumDevicesCallback callback,
                                  void* context, std::uint32_t) {
    if (callback == nullptr ||
        (deviceClass != DI8DEVCLASS_ALL && deviceClass != DI8DEVCLASS_KEYBOARD &&
         deviceClass != DI8DEVCLASS_POINTER && deviceClass != DI8DEVCLASS_GAMECTRL)) {
        return DIERR_INVALIDPARAM;
    }
    bool all = deviceClass == DI8DEVCLASS_ALL;
    if (all || deviceClass == DI8DEVCLASS_KEYBOARD) {
        DinputDeviceInstance info = DinputKeyboard::instance();
        // Stopping ends the whole enumeration, not just this class, so neither the mouse nor the
        // pads follow.
        if (callback(&info, context) == DIENUM_STOP) {
            return DI_OK;
        }
    }
    if (all || deviceClass == DI8DEVCLASS_POINTER) {
        DinputDeviceInstance info = DinputMouse::instance();
        if (callback(&info, context) == DIENUM_STOP) {
            return DI_OK;
        }
    }
    if (all || deviceClass == DI8DEVCLASS_GAMECTRL) {
        int count = pads_ ? dinput_pad_count() : 0;
        for (int i = 0; i < count; ++i) {
            DinputDeviceInstance info;
            // The count was taken before the loop; a pad that has gone since gives no record and
            // is skipped without ending the listing.
            if (dinput_pad_instance(i, &info) && callback(&info, context) == DIENUM_STOP) {
                break;
            }
        }
    }
    return DI_OK;
}

// The new device takes its own reference on this object, so the caller may release the object
// first. The caller owns the device's one reference.
HRESULT DirectInput8::createDevice(const DinputGuid& instance, DirectInputDevice8** device) {
    if (device == nullptr) {
        return DIERR_INVALIDPARAM;
    }
    *device = nullptr;
    if (instance == DINPUT_GUID_SYS_KEYBOARD) {
        *device = new DinputKeyboard(this);
    } else if (instance == DINPUT_GUID_SYS_MOUSE) {
        *device = new DinputMouse(this);
    } else {
        // The identity is resolved to an index just before open uses it, since the index is not
        // lasting.
        int index = pads_ ? dinput_pad_find(instance) : -1;
        if (index < 0) {
            return DIERR_DEVICENOTREG;
        }
        *device = DinputJoystick::open(this, index);
        if (*device == nullptr) {
            return DIERR_GENERIC;
        }
    }
    return *device != nullptr ? DI_OK : DIERR_OUTOFMEMORY;
}

HRESULT DirectInput8::getDeviceStatus(const DinputGuid& instance) {
    if (instance == DINPUT_GUID_SYS_KEYBOARD || instance == DINPUT_GUID_SYS_MOUSE) {
        return DI_OK;
    }
    return pads_ && dinput_pad_find(instance) >= 0 ? DI_OK : DI_NOTATTACHED;
}
