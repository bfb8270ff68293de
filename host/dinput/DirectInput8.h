#pragma once

#include "host/dinput/dinput_types.h"

class DirectInputDevice8;

// The DirectInput object, in place of DirectInput 8 and backed by SDL: the
// system keyboard and the system mouse come from SDL's input events (see
// host/dinput/dinput_events.h), game controllers from SDL's joystick
// interface. Pads come and go while the program runs; each attachment has an
// instance identity of its own, its product identity is SDL's joystick GUID and
// its name SDL's joystick name.
//
// Made by dinput_create8, which starts SDL's event subsystem (and, when it can,
// the joystick subsystem, told to keep reading pads while no window of ours has
// the keyboard focus: the foreground rule is the devices' own). While an object
// exists the message pump's input events are kept for it.
//
// Reference counted: dinput_create8 gives one reference, each device holds one
// more; the object goes with the last release. Game thread only.
class DirectInput8 {
public:
    DirectInput8(const DirectInput8&) = delete;
    DirectInput8& operator=(const DirectInput8&) = delete;

    std::uint32_t addRef();
    // Result: the references left; the object is gone at 0.
    std::uint32_t release();

    // Calls callback for each device of the class (DI8DEVCLASS_ALL, _KEYBOARD,
    // _POINTER, _GAMECTRL): the keyboard, the mouse, then the attached pads in
    // SDL's order, until it answers DIENUM_STOP. Only attached devices exist,
    // so the flags change nothing. DIERR_INVALIDPARAM for a null callback or
    // an unknown class.
    HRESULT enumDevices(std::uint32_t deviceClass, DinputEnumDevicesCallback callback,
                        void* context, std::uint32_t flags);
    // Makes the device of an instance identity (DINPUT_GUID_SYS_KEYBOARD,
    // DINPUT_GUID_SYS_MOUSE or an attached pad's). DIERR_INVALIDPARAM for a
    // null target, DIERR_DEVICENOTREG for an identity not attached, DIERR_GENERIC
    // when SDL cannot open the pad.
    HRESULT createDevice(const DinputGuid& instance, DirectInputDevice8** device);
    // DI_OK while the device of that instance is attached, else DI_NOTATTACHED.
    HRESULT getDeviceStatus(const DinputGuid& instance);

private:
    friend HRESULT dinput_create8(std::uint32_t version, DirectInput8** input);
    explicit DirectInput8(bool pads) : pads_(pads) {}
    ~DirectInput8();

    bool pads_; // the joystick subsystem was started for this object
    std::uint32_t references_ = 1;
};

// Makes a DirectInput object (version DIRECTINPUT_VERSION). DI_OK with *input
// set; DIERR_INVALIDPARAM for a null target or another version; DIERR_GENERIC
// when SDL's event subsystem cannot start (*input null).
HRESULT dinput_create8(std::uint32_t version, DirectInput8** input);
