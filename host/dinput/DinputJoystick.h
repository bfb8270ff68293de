#pragma once

#include "host/dinput/DirectInputDevice8.h"

struct _SDL_Joystick;

// A game controller: one SDL joystick (a game controller is a joystick to
// SDL), read in the extended joystick format. SDL's axes 0 to 5 are X, Y, Z,
// RX, RY and RZ, the further ones sliders (the format holds two); an axis reads
// SDL's value + 32768; a hat its direction as hundredths of a degree clockwise
// from forward. The state changes only when the device is polled, which brings
// SDL's joysticks up to date first; after acquiring, until the first poll, it
// is the neutral state (axes 32768, hats centred, buttons up).
class DinputJoystick final : public DirectInputDevice8 {
public:
    // Opens the pad with SDL device index deviceIndex; null when SDL refuses.
    static DinputJoystick* open(DirectInput8* owner, int deviceIndex);
    ~DinputJoystick() override;

protected:
    std::uint32_t stateSize() const override { return sizeof(DinputJoyState); }
    void readState(void* state) override;
    void fillCapabilities(DinputCaps* caps) override;
    bool attached() override;
    void acquisitionStarted() override;
    HRESULT pollDevice() override;
    int objectCount() override;
    void object(int index, DinputObjectInstance* object) override;

private:
    DinputJoystick(DirectInput8* owner, _SDL_Joystick* joystick, const DinputDeviceInstance& info);

    _SDL_Joystick* joystick_;
    DinputJoyState snapshot_;
};

// The neutral joystick state: axes and sliders centred (32768), hats centred,
// buttons up.
DinputJoyState dinput_joy_state_neutral();

// The hat angle of SDL's hat bits: 0 forward, 4500 forward right, ... 31500
// forward left; DINPUT_HAT_CENTRED when centred or for a combination that
// names no direction.
std::uint32_t dinput_hat_angle(unsigned bits);

// The pads SDL has attached now (0 when its joystick subsystem is not running).
int dinput_pad_count();
// The enumeration record of the pad with SDL device index index; false when
// there is none.
bool dinput_pad_instance(int index, DinputDeviceInstance* info);
// The SDL device index of the pad with that instance identity, or -1 when it
// is not attached.
int dinput_pad_find(const DinputGuid& instance);
