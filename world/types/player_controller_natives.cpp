// The natives of the script class Controller, through which a player's
// script edits the player's axis map. The Controller object's "ptr" holds the
// token of a handle to its game object.
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceData.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/NativeEntry.h"
#include "script/runtime/vm_fields.h"
#include "world/GameWorld.h"
#include "world/types/PlayerInstance.h"
#include "world/types/PlayerType.h"
#include "world/world_object.h"

#include <cstdint>

namespace {

constexpr const char* CONTROLLER = "LController;";

// The axis map of the player behind the Controller object, or null when its
// handle, its game object or the object's player record does not resolve.
AxisMap* controls_of(Instance* controller) {
    if (controller == nullptr) {
        return nullptr;
    }
    auto* handle = static_cast<ResourceRef*>(
        sys_token_get(vm_get_int_field_at(controller, 0), TOKEN_RESOURCE));
    if (handle == nullptr) {
        return nullptr;
    }
    GameInstanceData* data = world_acquire_object(*handle);
    if (data == nullptr) {
        return nullptr;
    }
    auto* player = dynamic_cast<PlayerInstance*>(data->nativeInstance);
    return player != nullptr ? &player->controls : nullptr;
}

std::intptr_t user_add(CallInfo* info) {
    Instance* controller = nullptr;
    int axis = 0;
    int device = 0;
    int control = 0;
    float inputMin = 0.0f;
    float inputMax = 0.0f;
    float outputMin = 0.0f;
    float outputMax = 0.0f;
    info->parseParameters(&controller, &axis, &device, &control, &inputMin, &inputMax, &outputMin,
                          &outputMax);
    AxisMap* controls = controls_of(controller);
    if (controls == nullptr) {
        return 0;
    }
    return controls->mapAxis(axis, device, control, inputMin, inputMax, outputMin, outputMax);
}

std::intptr_t user_set_axis_smooth(CallInfo* info) {
    Instance* controller = nullptr;
    int axis = 0;
    float deadZone = 0.0f;
    float centreRate = 0.0f;
    float reverseRate = 0.0f;
    float followRate = 0.0f;
    info->parseParameters(&controller, &axis, &deadZone, &centreRate, &reverseRate, &followRate);
    if (AxisMap* controls = controls_of(controller)) {
        controls->setAxisSmooth(axis, deadZone, centreRate, reverseRate, followRate);
    }
    return 1;
}

std::intptr_t user_reset(CallInfo* info) {
    Instance* controller = nullptr;
    info->parseParameters(&controller);
    if (AxisMap* controls = controls_of(controller)) {
        controls->reset();
    }
    return 0;
}

// Whether machine has the Controller natives already.
bool registered_on(JavaMachine* machine) {
    for (T_ListNode* node = machine->nativeList()->first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<NativeEntry*>(node);
        if (sys_strcmp_case(entry->className, CONTROLLER, false) == 0 &&
            sys_strcmp_case(entry->methodName, "user_Add", false) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int world_register_controller_natives() {
    JavaMachine* machine = world_game.machine;
    if (machine == nullptr || registered_on(machine)) {
        return 0;
    }
    machine->addNative(CONTROLLER, "user_Add", "(IIIFFFF)I", user_add);
    machine->addNative(CONTROLLER, "user_SetAxisSmooth", "(IFFFF)I", user_set_axis_smooth);
    machine->addNative(CONTROLLER, "user_Reset", "()V", user_reset);
    return 1;
}
