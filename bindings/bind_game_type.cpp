// The natives of the script class GameType, the script half of a game
// object: its notifications, timers, event mask and pass lists, and the
// making of a game object around a script object that exists already.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "physics/PhysicsWorld.h"
#include "resources/GameInstanceData.h"
#include "resources/ResourceRef.h"
#include "resources/res_create.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/world_events.h"
#include "world/world_object.h"
#include "world/world_timers.h"

#include <cstdint>
#include <cstring>

namespace {

// A timer's code word: one shot, the timer event.
constexpr std::uint32_t kTimerCode = WORLD_ONE_SHOT | WORLD_EVENT_TIMER;

std::intptr_t type_set_event_mask(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t mask = 0;
    info->parseParameters(&self, &mask);
    if (ResourceRef* handle = bind_handle_of(self)) {
        GameRef::setEventMask(*handle, static_cast<std::uint32_t>(mask));
    }
    return 0;
}

std::intptr_t type_clear_event_mask(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t mask = 0;
    info->parseParameters(&self, &mask);
    if (ResourceRef* handle = bind_handle_of(self)) {
        GameRef::clearEventMask(*handle, static_cast<std::uint32_t>(mask));
    }
    return 0;
}

// addNotification(target, mask, code, text[, method]): this object hears of
// the target's events that match the mask. A text is forwarded in the
// event's place while its String lives (a collected one arrives as null).
std::intptr_t add_notification(CallInfo* info, bool withMethod) {
    Instance* self = nullptr;
    std::uintptr_t targetPointer = 0;
    std::int32_t mask = 0;
    std::int32_t code = 0;
    std::uintptr_t textPointer = 0;
    std::uintptr_t methodPointer = 0;
    if (withMethod) {
        info->parseParameters(&self, &targetPointer, &mask, &code, &textPointer, &methodPointer);
    } else {
        info->parseParameters(&self, &targetPointer, &mask, &code, &textPointer);
    }
    ResourceRef* handle = bind_required_handle(self);
    ResourceRef* target = bind_handle_arg(targetPointer);
    if (handle == nullptr || target == nullptr) {
        return 0;
    }
    auto word = static_cast<std::uint32_t>(code);
    std::int32_t argument = 0;
    if (bind_text_of(textPointer) != nullptr) {
        word |= WORLD_STORED_ARGUMENT;
        argument = static_cast<std::int32_t>(textPointer);
    }
    GameRef::addNotification(*target, *handle, static_cast<std::uint32_t>(mask), word, argument,
                             withMethod ? bind_text_of(methodPointer) : nullptr);
    return 0;
}

std::intptr_t type_add_notification(CallInfo* info) {
    return add_notification(info, false);
}

std::intptr_t type_add_notification_method(CallInfo* info) {
    return add_notification(info, true);
}

// Empties the first entry of the target's list that tells this object and
// whose event mask is the given one.
std::intptr_t type_rem_notification(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t targetPointer = 0;
    std::int32_t mask = 0;
    info->parseParameters(&self, &targetPointer, &mask);
    ResourceRef* handle = bind_required_handle(self);
    ResourceRef* target = bind_handle_arg(targetPointer);
    if (handle == nullptr || target == nullptr || handle->id() == 0) {
        return 0;
    }
    GameInstanceData* data = world_acquire_object(*target);
    if (data == nullptr) {
        return 0;
    }
    for (T_ListNode* at = data->notifications.first(); at != nullptr; at = at->next()) {
        auto* node = static_cast<NotificationNode*>(at);
        if (node->ref.id() == handle->id() && node->mask == static_cast<std::uint32_t>(mask)) {
            node->ref.release();
            return 0;
        }
    }
    return 0;
}

// addTimer(delay, value): a timer event carrying the value, due that many
// seconds of physics time from now.
std::intptr_t type_add_timer(CallInfo* info) {
    Instance* self = nullptr;
    float delay = 0.0f;
    std::int32_t value = 0;
    info->parseParameters(&self, &delay, &value);
    if (ResourceRef* handle = bind_required_handle(self)) {
        GameRef::addTimer(*handle, phys_world->time + delay, kTimerCode, value, nullptr);
    }
    return 0;
}

// The world drops the emptied timers on its next pass.
std::intptr_t type_remove_all_timers(CallInfo* info) {
    ResourceRef* handle = bind_required_handle(bind_self(info));
    if (handle == nullptr || handle->id() == 0) {
        return 0;
    }
    for (T_ListNode* at = world_game.timerList.first(); at != nullptr; at = at->next()) {
        auto* node = static_cast<TimerNode*>(at);
        if (node->ref.id() == handle->id()) {
            node->ref.release();
        }
    }
    return 0;
}

std::intptr_t type_register_callback(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t kind = 0;
    info->parseParameters(&self, &kind);
    if (ResourceRef* handle = bind_handle_of(self)) {
        world_game.registerCallback(*handle, kind);
    }
    return 0;
}

std::intptr_t type_unregister_callback(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t kind = 0;
    info->parseParameters(&self, &kind);
    if (ResourceRef* handle = bind_handle_of(self)) {
        world_game.unregisterCallback(*handle, kind);
    }
    return 0;
}

// The class's name without the descriptor's "L" and ";".
void class_name(const Class* clazz, char* name, int size) {
    const char* descriptor = clazz->getName() != nullptr ? clazz->getName() : "";
    const char* start = descriptor[0] == 'L' ? descriptor + 1 : descriptor;
    int length = static_cast<int>(std::strlen(start));
    if (length > 0 && start[length - 1] == ';') {
        --length;
    }
    length = length < size - 1 ? length : size - 1;
    std::memcpy(name, start, static_cast<std::size_t>(length));
    name[length] = '\0';
}

// The id of the game type of a class: the record it was loaded from, else a
// run-time type of its own under resource 1, made once and kept with it.
std::uint32_t class_game_type(Class* clazz, const char* name) {
    if (clazz->resourceId == 0) {
        ResourceRef parent;
        parent.setId(1);
        Resource* type = res_create_game_type(parent, clazz, name);
        clazz->resourceId = type != nullptr ? type->id : 0;
    }
    return clazz->resourceId;
}

// createNativeInstance(parent, type id, parameters, alias): a game object
// whose script half is this object; no constructor runs.
std::intptr_t type_create_native_instance(CallInfo* info) {
    const BindCreateArgs args = bind_create_args(info);
    ResourceRef* handle = bind_required_handle(args.self);
    if (handle == nullptr) {
        return 0;
    }
    Class* clazz = args.self->getClass();
    char name[256];
    class_name(clazz, name, static_cast<int>(sizeof(name)));
    ResourceRef type;
    type.setId(args.typeId != 0 ? static_cast<std::uint32_t>(args.typeId)
                                : class_game_type(clazz, name));
    ResourceRef& under =
        args.parent != nullptr && args.parent->id() != 0 ? *args.parent : world_root;
    handle->bind(res_create_game_instance_for_script(under, type, args.self, args.params,
                                                     args.alias != nullptr ? args.alias : name));
    return 0;
}

} // namespace

void bind_game_type_natives(JavaMachine* machine) {
    machine->addNative("LGameType;", "remNotification", "(LGameRef;I)V", type_rem_notification);
    machine->addNative("LGameType;", "addNotification", "(LGameRef;IILString;)V",
                       type_add_notification);
    machine->addNative("LGameType;", "addNotification", "(LGameRef;IILString;LString;)V",
                       type_add_notification_method);
    machine->addNative("LGameType;", "addTimer", "(FI)V", type_add_timer);
    machine->addNative("LGameType;", "removeAllTimers", "()V", type_remove_all_timers);
    machine->addNative("LGameType;", "setEventMask", "(I)V", type_set_event_mask);
    machine->addNative("LGameType;", "clearEventMask", "(I)V", type_clear_event_mask);
    machine->addNative("LGameType;", "registerCallback", "(I)V", type_register_callback);
    machine->addNative("LGameType;", "unregisterCallback", "(I)V", type_unregister_callback);
    machine->addNative("LGameType;", "createNativeInstance", "(LResourceRef;ILString;LString;)V",
                       type_create_native_instance);
}
