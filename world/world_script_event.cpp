#include "platform/sys_token.h"
#include "resources/GameInstanceData.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Variable.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/world_call_method.h"
#include "world/world_events.h"

#include <new>

namespace {

// A new script GameRef whose "ptr" holds the token of a new handle to what
// sender designates; the handle then belongs to the script object. Null
// without a sender or a machine that knows the class.
Instance* new_script_game_ref(ResourceRef* sender) {
    JavaMachine* machine = world_game.machine;
    if (sender == nullptr || (sender->id() == 0 && sender->target() == nullptr) ||
        machine == nullptr) {
        return nullptr;
    }
    Class* clazz = machine->findClass("LGameRef;");
    if (clazz == nullptr) {
        return nullptr;
    }
    ResourceRef* handle = new (std::nothrow) ResourceRef;
    if (handle == nullptr) {
        return nullptr;
    }
    handle->assign(*sender);
    Instance* object = clazz->newInstance();
    Variable* pointer = object != nullptr ? object->getVariable("ptr") : nullptr;
    if (pointer == nullptr) {
        delete handle;
        return object;
    }
    pointer->setInt(sys_token_of(handle, TOKEN_RESOURCE));
    return object;
}

} // namespace

void world_deliver_script_event(ResourceRef& target, ResourceRef* sender, uint32_t code,
                                int32_t argument, GameInstanceData* data, const char* method) {
    (void)target;
    if (data == nullptr || data->scriptObject == nullptr) {
        return;
    }
    uint32_t event = code & WORLD_EVENT_CODE_MASK;
    if (event == WORLD_EVENT_HOTKEY) {
        // The Hotkey instance alone, whatever method was named.
        Instance* hotkey = static_cast<Instance*>(sys_token_get(argument, TOKEN_INSTANCE));
        if (hotkey != nullptr) {
            world_call_method(data, "handleEvent", WORLD_ARG_OBJECT, hotkey, WORLD_ARG_END);
        }
        return;
    }
    switch (event) {
    case WORLD_EVENT_COLLISION:
    case WORLD_EVENT_HIT:
    case WORLD_EVENT_TOUCH:
    case WORLD_EVENT_TOUCH_ENDED:
        // Their texts name a party of a contact record, which cannot be
        // read here yet: nothing is delivered.
        return;
    default:
        break;
    }
    const char* name = method != nullptr ? method : "handleEvent";
    Instance* from = new_script_game_ref(sender);
    int32_t number = static_cast<int32_t>(event);
    if (event == WORLD_EVENT_TIMER) {
        world_call_method(data, name, WORLD_ARG_OBJECT, from, WORLD_ARG_INT, number, WORLD_ARG_INT,
                          argument, WORLD_ARG_END);
        return;
    }
    // Only a live text token is a text: a stored integer or a message token
    // reaches the script as null.
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    JavaMachine* machine = world_game.machine;
    Instance* string = text != nullptr && machine != nullptr ? machine->newString(text) : nullptr;
    world_call_method(data, name, WORLD_ARG_OBJECT, from, WORLD_ARG_INT, number, WORLD_ARG_OBJECT,
                      string, WORLD_ARG_END);
}
