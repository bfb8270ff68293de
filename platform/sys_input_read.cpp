/*
 * Turns the raw state stored by the last poll into floats, and derives the active control and key
 * tests from them. getAxis is the common path: it checks the indices, then hands over to the
 * conversion for the device's kind, which picks the field by control code. Reading a value leaves
 * the record alone, except that a negative mouse control resets it, and activeAxis stores what it
 * saw for its next call. lastKey stands apart: it asks the device itself for a buffered event.
 */
#include "host/dinput/DirectInputDevice8.h"
#include "platform/sys_input.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Reading the controls of the device set: values, the active control and the
// typed keys.

namespace {

constexpr float kPi = 3.14159265358979f;

// The mouse's speed per millisecond of frame that reads as full speed, inverted.
constexpr float kSpeedScale = 0.025f;

// The highest mouse sensitivity control, -1 - 100.
constexpr int kLowestSensitivityControl = -101;

float pressed(std::uint8_t state) {
    // DirectInput marks a key or button as down with the high bit of its byte.
    return (state & 0x80) != 0 ? 1.0f : 0.0f;
}

// (32768 - raw) / 32768: raw 0 reads 1.0, 65535 about -1.0.
float axis_value(std::int32_t raw) {
    return static_cast<float>(32768 - raw) / 32768.0f;
}

float mouse_value(const InputDevice& record, int control, float frameMs) {
    int code = record.codes[control];
    if ((code & INPUT_SPEED) != 0) {
        int axis = code & ~INPUT_SPEED;
        std::int32_t moved = axis == INPUT_X   ? record.mouse.x
                             : axis == INPUT_Y ? record.mouse.y
                             : axis == INPUT_Z ? record.mouse.z
                                               : 0;
        // Two polls at the same clock reading give a frame of 0, which must not become a divisor;
        // the negated test also catches a NaN.
        if (!(frameMs > 0.0f)) {
            return 0.0f;
        }
        // For example, 200 counts in 16 ms give 12.5 * 0.025 = 0.3125; full speed is 40 counts per
        // millisecond.
        return std::clamp(static_cast<float>(moved) / frameMs * kSpeedScale, -1.0f, 1.0f);
    }
    if (code == INPUT_X || code == INPUT_Y || code == INPUT_Z) {
        return record.values[control];
    }
    if (code >= INPUT_BUTTON && code < INPUT_BUTTON + 4) {
        return pressed(record.mouse.buttons[code - INPUT_BUTTON]);
    }
    return 0.0f;
}

float hat_value(std::uint32_t raw, bool vertical) {
    // The centred mark is not an angle, so it has to be caught before the conversion.
    if (raw == DINPUT_HAT_CENTRED) {
        return 0.0f;
    }
    // The raw angle is in hundredths of a degree, so 18000 is pi. Raw 9000 gives -1 horizontally
    // and about 0 vertically, the same sign a stick axis has at its high raw end.
    float angle = static_cast<float>(raw) * kPi / 18000.0f;
    return vertical ? std::cos(angle) : -std::sin(angle);
}

float controller_value(const InputDevice& record, int code) {
    const DinputJoyState& state = record.joystick;
    switch (code) {
    case INPUT_X:
        return axis_value(state.axes[0]);
    case INPUT_Y:
        return axis_value(state.axes[1]);
    case INPUT_Z:
        return axis_value(state.axes[2]);
    case INPUT_RX:
        return axis_value(state.axes[3]);
    case INPUT_RY:
        return axis_value(state.axes[4]);
    case INPUT_RZ:
        return axis_value(state.axes[5]);
    case INPUT_SLIDER:
    case INPUT_SLIDER + 1:
        return axis_value(state.sliders[code - INPUT_SLIDER]);
    default:
        break;
    }
    if (code >= INPUT_BUTTON && code < INPUT_BUTTON + 128) {
        return pressed(state.buttons[code - INPUT_BUTTON]);
    }
    if (code >= INPUT_HAT_X && code < INPUT_HAT_X + 4) {
        return hat_value(state.hats[code - INPUT_HAT_X], false);
    }
    if (code >= INPUT_HAT_Y && code < INPUT_HAT_Y + 4) {
        return hat_value(state.hats[code - INPUT_HAT_Y], true);
    }
    return 0.0f;
}

} // namespace

float InputDeviceSet::getAxis(int device, int control) {
    if (device < 0 || device >= count) {
        return 0.0f;
    }
    InputDevice& record = devices[device];
    if (control < 0) {
        if (record.kind == INPUT_MOUSE && control >= kLowestSensitivityControl) {
            // Control -51 gives 50 * 0.01 = 0.5. Control -1 gives 0, which stops the positions
            // from moving, while the speeds do not use the sensitivity.
            sensitivity = static_cast<float>(-1 - control) * 0.01f;
            std::fill(std::begin(record.values), std::end(record.values), 0.0f);
        }
        return 0.0f;
    }
    switch (record.kind) {
    case INPUT_KEYBOARD:
        return control < InputDevice::kKeys ? pressed(record.keys[control]) : 0.0f;
    case INPUT_MOUSE:
        return control < record.controlCount ? mouse_value(record, control, frameMs) : 0.0f;
    case INPUT_CONTROLLER:
        return control < record.controlCount ? controller_value(record, record.codes[control])
                                             : 0.0f;
    default:
        return 0.0f;
    }
}

int InputDeviceSet::activeAxis(int device) {
    if (device < 0 || device >= count) {
        return -1;
    }
    InputDevice& record = devices[device];
    bool keyboard = record.kind == INPUT_KEYBOARD;
    int controls = keyboard ? InputDevice::kKeys : record.controlCount;
    int active = -1;
    int found = 0;
    for (int i = 0; i < controls; ++i) {
        // The keyboard test must come first: codes has 64 entries, but a keyboard is scanned over
        // 256 controls.
        if (!keyboard && (record.codes[i] & INPUT_SPEED) != 0) {
            continue;
        }
        float value = getAxis(device, i);
        float before = record.values[i];
        // A value at the far negative end counts only when it jumped there.
        if (value >= 0.25f || (value >= -0.75f && value <= -0.25f) ||
            (value <= -0.75f && before >= -0.25f)) {
            active = i;
            ++found;
        }
        // Remembering the value silences an axis that rests at its low end: a trigger at about
        // -1.0 counts on the first call, when the earlier value is 0, and not on the next. For a
        // mouse position this writes back the value just read, so nothing accumulated is lost.
        record.values[i] = value;
    }
    // Two active controls cancel each other. A hat pushed diagonally, raw 4500, reads about -0.71
    // and 0.71 on its two controls and so gives -1.
    return found == 1 ? active : -1;
}

int InputDeviceSet::lastKey() {
    for (int i = 0; i < count; ++i) {
        if (devices[i].kind != INPUT_KEYBOARD) {
            continue;
        }
        DinputDeviceData item{};
        // Goes in as the room for one event and comes back as the number delivered.
        std::uint32_t taken = 1;
        if (di_failed(devices[i].device->getDeviceData(sizeof(item), &item, &taken)) ||
            taken == 0 || item.offset >= InputDevice::kKeys || (item.data & 0x80) == 0) {
            // A release ends here too, so a result of 0 does not prove that the buffer is empty.
            return 0;
        }
        // Scan code 30 with character 97 gives 97 * 65536 + 30 = 6357022. A character from 0x8000
        // up makes the result negative, so callers should compare with 0 rather than test for a
        // positive number.
        return static_cast<int>(item.offset | (item.character & 0xFFFFu) << 16);
    }
    return 0;
}

int InputDeviceSet::isControlDown(int control) {
    // Device 0 is the keyboard as long as it could be opened in init. A key reads exactly 0 or 1,
    // so the threshold only has to lie between them.
    return getAxis(0, control) > 0.1f ? 1 : 0;
}
