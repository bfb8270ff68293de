#include "host/dinput/DinputJoystick.h"
#include "host/dinput/DirectInput8.h"
#include "host/dinput/DirectInputDevice8.h"
#include "platform/sys_input.h"
#include "platform/sys_text.h"

#include <initializer_list>

// The game controllers of the device set: their records, control layout,
// reading, and the pads that come and go while the game runs.

namespace {

// The attempts to acquire a controller while another program has priority.
constexpr int kAcquireAttempts = 11;

struct Registration {
    InputDevice* record;
};

// Registers one object of the pass: axes by their type, sliders (two at most),
// buttons in order, and each hat (four at most) as two controls, while two
// slots remain. Other objects are skipped.
int register_object(const DinputObjectInstance* object, void* context) {
    InputDevice* record = static_cast<Registration*>(context)->record;
    switch (object->kind) {
    case DINPUT_OBJECT_X_AXIS:
    case DINPUT_OBJECT_Y_AXIS:
    case DINPUT_OBJECT_Z_AXIS:
    case DINPUT_OBJECT_RX_AXIS:
    case DINPUT_OBJECT_RY_AXIS:
    case DINPUT_OBJECT_RZ_AXIS:
        InputDeviceSet::addControl(record, object->name,
                                   INPUT_X << (object->kind - DINPUT_OBJECT_X_AXIS));
        break;
    case DINPUT_OBJECT_SLIDER:
        if (record->sliderCount < 2 && record->controlCount < InputDevice::kMaxControls) {
            InputDeviceSet::addControl(record, object->name, INPUT_SLIDER + record->sliderCount);
            ++record->sliderCount;
        }
        break;
    case DINPUT_OBJECT_BUTTON:
        if (record->controlCount < InputDevice::kMaxControls) {
            InputDeviceSet::addControl(record, object->name, INPUT_BUTTON + record->buttonCount);
            ++record->buttonCount;
        }
        break;
    case DINPUT_OBJECT_POV:
        if (record->hatCount < 4 && record->controlCount <= InputDevice::kMaxControls - 2) {
            InputDeviceSet::addControl(record, object->name, INPUT_HAT_X + record->hatCount);
            InputDeviceSet::addControl(record, object->name, INPUT_HAT_Y + record->hatCount);
            ++record->hatCount;
        }
        break;
    default:
        break;
    }
    return record->controlCount < InputDevice::kMaxControls ? DIENUM_CONTINUE : DIENUM_STOP;
}

} // namespace

bool InputDeviceSet::openController(const DinputDeviceInstance& instance, InputDevice* record) {
    DirectInputDevice8* device = nullptr;
    if (di_failed(input->createDevice(instance.instance, &device))) {
        return false;
    }
    DinputCaps caps{};
    caps.size = sizeof(caps);
    if (di_failed(device->setDataFormat(DINPUT_FORMAT_JOYSTICK2)) ||
        di_failed(device->setCooperativeLevel(0, DISCL_EXCLUSIVE | DISCL_FOREGROUND)) ||
        di_failed(device->getCapabilities(&caps))) {
        device->release();
        return false;
    }
    if (record->device != nullptr) {
        record->device->release();
    }
    *record = InputDevice{};
    record->device = device;
    record->capabilities = caps;
    record->kind = INPUT_CONTROLLER;
    record->instance = instance.instance;
    record->product = instance.product;
    record->joystick = dinput_joy_state_neutral();
    sys_strncpy(record->name, instance.instanceName, sizeof(record->name));
    Registration registration = {record};
    for (std::uint32_t pass : {DIDFT_AXIS, DIDFT_BUTTON, DIDFT_POV}) {
        device->enumObjects(register_object, &registration, pass);
    }
    return true;
}

void InputDeviceSet::takeControllers() {
    input->enumDevices(DI8DEVCLASS_GAMECTRL, considerController, this, DIEDFL_ATTACHEDONLY);
}

// A controller found attached: nothing when a record holds this attachment;
// else it takes back the record of the same product and name whose own
// attachment is gone, or becomes a new record while fewer than 16 exist.
int InputDeviceSet::considerController(const DinputDeviceInstance* instance, void* context) {
    auto* set = static_cast<InputDeviceSet*>(context);
    for (int i = 0; i < set->count; ++i) {
        if (set->devices[i].kind == INPUT_CONTROLLER &&
            set->devices[i].instance == instance->instance) {
            return DIENUM_CONTINUE;
        }
    }
    char name[sizeof(InputDevice::name)];
    sys_strncpy(name, instance->instanceName, sizeof(name));
    for (int i = 0; i < set->count; ++i) {
        InputDevice* record = &set->devices[i];
        if (record->kind == INPUT_CONTROLLER && record->product == instance->product &&
            sys_strcmp_case(record->name, name, false) == 0 &&
            set->input->getDeviceStatus(record->instance) != DI_OK) {
            set->openController(*instance, record);
            return DIENUM_CONTINUE;
        }
    }
    if (set->count < InputDeviceSet::kMaxDevices &&
        set->openController(*instance, &set->devices[set->count])) {
        ++set->count;
    }
    return DIENUM_CONTINUE;
}

void InputDeviceSet::readController(InputDevice* record) {
    DirectInputDevice8* device = record->device;
    // A controller that cannot be read (lost, out of focus or unplugged) reads
    // as released: centred axes and hats, buttons up, so 0 on every control.
    bool read = false;
    if (device != nullptr) {
        HRESULT result = device->poll();
        if (di_failed(result)) {
            int attempts = 0;
            do {
                result = device->acquire();
                ++attempts;
            } while (result == DIERR_OTHERAPPHASPRIO && attempts < kAcquireAttempts);
            if (!di_failed(result)) {
                result = device->poll();
            }
        }
        read = !di_failed(result) &&
               !di_failed(device->getDeviceState(sizeof(record->joystick), &record->joystick));
    }
    if (!read) {
        record->joystick = dinput_joy_state_neutral();
    }
}
