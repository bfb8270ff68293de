/*
 * Accumulates relative mouse motion between reads. mouseMoved adds to three running sums, and
 * readState hands them out with the current buttons and starts them again at zero, so each
 * movement is reported to one reader only.
 */
#include "host/dinput/DinputMouse.h"

#include "host/dinput/dinput_events.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long long kLimit = 2147483647LL;

// A sum of 3000000000 reads as 2147483647; the lower bound is -2147483648.
std::int32_t saturated(long long value) {
    return static_cast<std::int32_t>(std::clamp(value, -kLimit - 1, kLimit));
}

} // namespace

DinputDeviceInstance DinputMouse::instance() {
    return dinput_device_instance(DINPUT_GUID_SYS_MOUSE, DI8DEVTYPE_MOUSE, "Mouse");
}

DinputMouse::DinputMouse(DirectInput8* owner)
    : DirectInputDevice8(owner, DINPUT_FORMAT_MOUSE, instance()) {}

void DinputMouse::mouseMoved(int x, int y, int z) {
    if (!acquired()) {
        return;
    }
    // Kept within twice the 32-bit range, so the sums never overflow.
    const int moves[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        moved_[i] = std::clamp(moved_[i] + moves[i], -2 * kLimit, 2 * kLimit);
    }
}

void DinputMouse::readState(void* state) {
    DinputMouseState mouse{};
    mouse.x = saturated(moved_[0]);
    mouse.y = saturated(moved_[1]);
    mouse.z = saturated(moved_[2]);
    std::memcpy(mouse.buttons, dinput_events_mouse_buttons(), sizeof(mouse.buttons));
    std::memcpy(state, &mouse, sizeof(mouse));
    // Clears what saturation cut off as well; the excess is not carried into the next read.
    moved_[0] = moved_[1] = moved_[2] = 0;
}

void DinputMouse::fillCapabilities(DinputCaps* caps) {
    caps->axes = 3;
    caps->buttons = 4;
}

// Motion left unread from an earlier acquisition must not show up in this one.
void DinputMouse::acquisitionStarted() {
    moved_[0] = moved_[1] = moved_[2] = 0;
}
