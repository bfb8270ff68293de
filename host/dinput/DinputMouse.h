#pragma once

#include "host/dinput/DirectInputDevice8.h"

// The system mouse: while acquired it sums the relative motion of the events
// (the wheel as Z, 120 counts a notch); a read answers the sums since the last
// read, saturated to 32 bits, and the button states. Motion while not acquired
// is lost.
class DinputMouse final : public DirectInputDevice8 {
public:
    explicit DinputMouse(DirectInput8* owner);

    // The enumeration record of the device.
    static DinputDeviceInstance instance();

    void mouseMoved(int x, int y, int z) override;

protected:
    std::uint32_t stateSize() const override { return sizeof(DinputMouseState); }
    void readState(void* state) override;
    void fillCapabilities(DinputCaps* caps) override;
    void acquisitionStarted() override;

private:
    long long moved_[3] = {};
};
