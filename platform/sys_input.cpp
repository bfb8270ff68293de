/*
 * Starts, polls and ends one global device set. Starting opens the system keyboard, then the
 * mouse, then the attached controllers, and each success takes the next record, so the order of
 * these steps decides the device numbers. A poll times the frame, looks for new controllers and
 * copies each device's raw state into its record. Control values are worked out later from those
 * copies, so callers between two polls see the same raw state. The free functions wrap the set and
 * keep the frame counter in step with it.
 */
#include "platform/sys_input.h"

#include "host/dinput/DirectInput8.h"
#include "host/dinput/DirectInputDevice8.h"
#include "platform/ErrorLog.h"
#include "platform/sys_clock.h"
#include "platform/sys_text.h"

#include <algorithm>
#include <cstring>

uint32_t sys_input_frame = 0;

// Static storage zeroes it, so before init input is null and count is 0: a poll then only updates
// the clock, and a shutdown does nothing.
InputDeviceSet sys_input_devices;

namespace {

// How many counts of mouse movement cross the whole position range at
// sensitivity 1.
constexpr float kCountsPerPosition = 64.0f;

// Reads the state of a device that needs no polling; when the read fails the
// device is acquired again and read once more. Result: whether it was read.
bool read_state(DirectInputDevice8* device, std::uint32_t size, void* state) {
    if (!di_failed(device->getDeviceState(size, state))) {
        return true;
    }
    // The result is ignored because a failed acquire shows up as a second failed read. A
    // foreground device is lost when the focus leaves, and this is how it comes back.
    device->acquire();
    return !di_failed(device->getDeviceState(size, state));
}

// Makes a device of the system keyboard or mouse with its data format and
// cooperation; null (nothing kept) when any step fails.
DirectInputDevice8* open_system_device(DirectInput8* input, const DinputGuid& guid,
                                       DinputDataFormat format) {
    DirectInputDevice8* device = nullptr;
    if (di_failed(input->createDevice(guid, &device))) {
        return nullptr;
    }
    // DirectInput wants the data format set before a device is acquired, so both settings are made
    // here and the callers acquire afterwards.
    if (di_failed(device->setDataFormat(format)) ||
        di_failed(device->setCooperativeLevel(0, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
        device->release();
        return nullptr;
    }
    return device;
}

// Starts a record for device; the caller adds it to the set.
void start_record(InputDevice* record, DirectInputDevice8* device, int kind, const char* name) {
    *record = InputDevice{};
    record->device = device;
    record->kind = kind;
    record->capabilities.size = sizeof(DinputCaps);
    device->getCapabilities(&record->capabilities);
    sys_strncpy(record->name, name, sizeof(record->name));
}

} // namespace

int InputDeviceSet::init() {
    if (input != nullptr) {
        shutdown();
    }
    count = 0;
    if (di_failed(dinput_create8(DIRECTINPUT_VERSION, &input))) {
        input = nullptr;
        ErrorLog::report(-1, "Input cannot be initialized.");
        return -1;
    }
    // The keyboard goes first because isControlDown asks device 0.
    addKeyboard();
    addMouse();
    takeControllers();
    sensitivity = 0.5f;
    lastReadingMs = sys_time_ms();
    frameMs = 0.0f;
    return 0;
}

void InputDeviceSet::shutdown() {
    for (int i = 0; i < count; ++i) {
        if (devices[i].device != nullptr) {
            devices[i].device->unacquire();
            devices[i].device->release();
        }
        devices[i] = InputDevice{};
    }
    count = 0;
    if (input != nullptr) {
        input->release();
        input = nullptr;
    }
}

void InputDeviceSet::addKeyboard() {
    DirectInputDevice8* device =
        open_system_device(input, DINPUT_GUID_SYS_KEYBOARD, DINPUT_FORMAT_KEYBOARD);
    if (device == nullptr) {
        return;
    }
    // The buffer feeds lastKey and must be sized before acquiring, as DirectInput refuses the
    // change on an acquired device.
    if (di_failed(device->setBufferSize(16)) || di_failed(device->acquire())) {
        device->release();
        return;
    }
    // The record is taken only after every step has worked, so a failure leaves no empty one in
    // the set.
    InputDevice* record = &devices[count++];
    start_record(record, device, INPUT_KEYBOARD, "SysKeyboard");
    record->controlCount = InputDevice::kKeys;
}

void InputDeviceSet::addMouse() {
    DirectInputDevice8* device =
        open_system_device(input, DINPUT_GUID_SYS_MOUSE, DINPUT_FORMAT_MOUSE);
    if (device == nullptr) {
        return;
    }
    // Acquired at once, so the first frame's movement is not lost; a mouse
    // that cannot be acquired now is acquired by a later poll.
    device->acquire();
    InputDevice* record = &devices[count++];
    start_record(record, device, INPUT_MOUSE, "SysMouse");
    // Indices 0..2 are the speeds, 3..6 the buttons, 7..9 the positions.
    addControl(record, "Mouse X", INPUT_SPEED | INPUT_X);
    addControl(record, "Mouse Y", INPUT_SPEED | INPUT_Y);
    addControl(record, "Mouse Z", INPUT_SPEED | INPUT_Z);
    addControl(record, "M.Button 1", INPUT_BUTTON);
    addControl(record, "M.Button 2", INPUT_BUTTON + 1);
    addControl(record, "M.Button 3", INPUT_BUTTON + 2);
    addControl(record, "M.Button 4", INPUT_BUTTON + 3);
    addControl(record, "Mouse X", INPUT_X);
    addControl(record, "Mouse Y", INPUT_Y);
    addControl(record, "Mouse Z", INPUT_Z);
    // Set by hand, since addControl counts controls but not buttons.
    record->buttonCount = 4;
}

void InputDeviceSet::poll() {
    double now = sys_time_ms();
    frameMs = static_cast<float>(now - lastReadingMs);
    lastReadingMs = now;
    if (input == nullptr) {
        return;
    }
    // Done before the loop, so a controller found now is also read in this poll.
    takeControllers();
    for (int i = 0; i < count; ++i) {
        switch (devices[i].kind) {
        case INPUT_KEYBOARD:
            readKeyboard(&devices[i]);
            break;
        case INPUT_MOUSE:
            readMouse(&devices[i]);
            break;
        case INPUT_CONTROLLER:
            readController(&devices[i]);
            break;
        default:
            break;
        }
    }
}

void InputDeviceSet::readKeyboard(InputDevice* record) {
    if (!read_state(record->device, sizeof(record->keys), record->keys)) {
        // Clearing keeps a key that was held when the device was lost from staying down.
        std::memset(record->keys, 0, sizeof(record->keys));
    }
}

void InputDeviceSet::readMouse(InputDevice* record) {
    if (!read_state(record->device, sizeof(record->mouse), &record->mouse)) {
        // Movement and buttons drop to zero, but values keeps the positions reached so far.
        record->mouse = DinputMouseState{};
        return;
    }
    const std::int32_t moved[3] = {record->mouse.x, record->mouse.y, record->mouse.z};
    for (int i = 0; i < record->controlCount; ++i) {
        // The whole code must match, so a speed such as INPUT_SPEED | INPUT_X gives -1 and is not
        // accumulated.
        int axis = record->codes[i] == INPUT_X   ? 0
                   : record->codes[i] == INPUT_Y ? 1
                   : record->codes[i] == INPUT_Z ? 2
                                                 : -1;
        if (axis >= 0) {
            // At sensitivity 1, 64 counts add 1.0; at 0.5, 32 counts add 32 * 0.5 / 64 = 0.25.
            record->values[i] += static_cast<float>(moved[axis]) * sensitivity / kCountsPerPosition;
        }
    }
    // Movement past an edge is dropped, so turning back responds at once: at 1.0 and sensitivity
    // 0.5, 100 more counts change nothing, and 32 counts back then give 0.75.
    for (int i = 0; i < record->controlCount; ++i) {
        record->values[i] = std::clamp(record->values[i], -1.0f, 1.0f);
    }
}

int sys_input_init() {
    int result = sys_input_devices.init();
    sys_input_frame = 0;
    return result;
}

void sys_input_poll() {
    sys_input_devices.poll();
    // Advanced after the read, so a new frame number means that the new state is already in place.
    ++sys_input_frame;
}

void sys_input_shutdown() {
    sys_input_devices.shutdown();
}

const char* sys_input_device_name(int device) {
    return sys_input_devices.getDeviceName(device);
}
