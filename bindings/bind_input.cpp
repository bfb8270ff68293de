// The natives of the script class Input: raw device queries for the option
// menus and the binding of device controls to a game object's controller.
// All static. The hotkeys are in bind_hotkeys.cpp.
#include "bindings/bind_input.h"

#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "platform/AxisMap.h"
#include "platform/sys_input.h"
#include "platform/sys_token.h"
#include "resources/ResourceRef.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"
#include "world/GameWorld.h"

#include <cstdint>

// Device queries go straight to the input layer, while axis set-up first finds the object's
// controller here. The object answers info 27 with a token, not a pointer, and the lookup accepts
// it only as an axis map token. The result can therefore be null, for no object or no controller,
// and callers test it on each use instead of keeping it. The hotkey polling takes its controller
// by the same path.
AxisMap* bind_controller_of(ResourceRef* object) {
    if (object == nullptr) {
        return nullptr;
    }
    return static_cast<AxisMap*>(sys_token_get(world_game.getInfo(*object, 27, 0), TOKEN_AXIS_MAP));
}

namespace {

// Returns a float, not the integer word of the other natives, to match the F that ends its
// signature; the two must change together.
float input_get_axis(CallInfo* info) {
    std::int32_t device = 0;
    std::int32_t control = 0;
    // The null first target stands for self: the methods are static, so there is no object to
    // receive.
    info->parseParameters(nullptr, &device, &control);
    return sys_input_devices.getAxis(device, control);
}

std::intptr_t input_get_device_name(CallInfo* info) {
    std::int32_t device = 0;
    info->parseParameters(nullptr, &device);
    return bind_result(bind_new_string(info, sys_input_device_name(device)));
}

std::intptr_t input_map_axis(CallInfo* info) {
    std::uintptr_t object = 0;
    std::int32_t axis = 0;
    std::int32_t device = 0;
    std::int32_t control = 0;
    float inputMin = 0.0f;
    float inputMax = 0.0f;
    float outputMin = 0.0f;
    float outputMax = 0.0f;
    // The order follows the signature: object, three ints, four floats. The controller's own axis
    // number comes before the device and control that feed it, and each range is given as minimum,
    // then maximum.
    info->parseParameters(nullptr, &object, &axis, &device, &control, &inputMin, &inputMax,
                          &outputMin, &outputMax);
    if (AxisMap* controls = bind_controller_of(bind_handle_arg(object))) {
        controls->mapAxis(axis, device, control, inputMin, inputMax, outputMin, outputMax);
    }
    return 0;
}

std::intptr_t input_set_axis_smooth(CallInfo* info) {
    std::uintptr_t object = 0;
    std::int32_t axis = 0;
    float deadZone = 0.0f;
    float centreRate = 0.0f;
    float reverseRate = 0.0f;
    float followRate = 0.0f;
    info->parseParameters(nullptr, &object, &axis, &deadZone, &centreRate, &reverseRate,
                          &followRate);
    // An object without a controller is passed over silently, as in mapAxis; the script gets no
    // sign that the smoothing was not set.
    if (AxisMap* controls = bind_controller_of(bind_handle_arg(object))) {
        controls->setAxisSmooth(axis, deadZone, centreRate, reverseRate, followRate);
    }
    return 0;
}

std::intptr_t input_active_axis(CallInfo* info) {
    std::int32_t device = 0;
    info->parseParameters(nullptr, &device);
    return sys_input_devices.activeAxis(device);
}

// The control's name; empty for a bad device or control.
std::intptr_t input_axis_name(CallInfo* info) {
    std::int32_t device = 0;
    std::int32_t control = 0;
    info->parseParameters(nullptr, &device, &control);
    // Starts as an empty string, so there is valid text to build the String from even if no name
    // is written. The buffer's size goes along to bound the write.
    char text[256] = "";
    sys_input_devices.axisName(device, control, text, sizeof(text));
    return bind_result(bind_new_string(info, text));
}

// Has no parameters to parse, so the call record stays unnamed.
std::intptr_t input_last_key(CallInfo*) {
    return sys_input_devices.lastKey();
}

} // namespace

// The four hotkey functions are defined outside this file and share the Input class with the local
// ones. Their signatures must follow their parsing as well: createHotkey takes code, flags,
// hotkey, target and display, hence two ints and three references.
void bind_input_natives(JavaMachine* machine) {
    machine->addNative("LInput;", "getAxis", "(II)F", input_get_axis);
    machine->addNative("LInput;", "getDeviceName", "(I)LString;", input_get_device_name);
    machine->addNative("LInput;", "mapAxis", "(LGameRef;IIIFFFF)V", input_map_axis);
    machine->addNative("LInput;", "setAxisSmooth", "(LGameRef;IFFFF)V", input_set_axis_smooth);
    machine->addNative("LInput;", "activeAxis", "(I)I", input_active_axis);
    machine->addNative("LInput;", "axisName", "(II)LString;", input_axis_name);
    machine->addNative("LInput;", "lastKey", "()I", input_last_key);
    machine->addNative("LInput;", "createHotkey", "(IILHotkey;LGameRef;LOsd;)I",
                       input_create_hotkey);
    machine->addNative("LInput;", "deleteHotkey", "(I)V", input_delete_hotkey);
    machine->addNative("LInput;", "checkHotkeys", "(LGameRef;LOsd;)V", input_check_hotkeys);
    machine->addNative("LInput;", "flushHotkeys", "()V", input_flush_hotkeys);
}
