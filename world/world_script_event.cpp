#include "physics/ContactJoint.h"
#include "physics/RigidBody.h"
#include "platform/sys_text.h"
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

// Room for "%d" of an id or "%d %f" of an id and a damage.
constexpr int CONTACT_TEXT_SIZE = 64;

// The contact or touch record a token names while it lives; null for a stale,
// forged or foreign token.
ContactJoint* live_record(int32_t token, int kind) {
    return static_cast<ContactJoint*>(sys_token_get(token, kind));
}

// Of two parties, the one whose owner is not the reference object (the
// sender, else the target). Null when that party is missing.
RigidBody* other_party(RigidBody* a, RigidBody* b, uint32_t reference) {
    if (a != nullptr && a->owner.id() != reference) {
        return a;
    }
    if (a == nullptr) {
        return nullptr;
    }
    return b;
}

void write_id(char* text, RigidBody* body) {
    sys_snprintf(text, CONTACT_TEXT_SIZE, "%d", static_cast<int>(body->owner.id()));
}

// The text of a collision, hit, touch or touch-ended event, naming the party
// that is not the reference object. Result: whether the event is delivered;
// an argument that names no live record delivers nothing.
bool contact_text(uint32_t event, int32_t argument, uint32_t reference, char* text) {
    if (event == WORLD_EVENT_COLLISION) {
        ContactJoint* contact = live_record(argument, TOKEN_CONTACT);
        if (contact == nullptr) {
            return false;
        }
        RigidBody* a = contact->firstBody();
        RigidBody* b = contact->secondBody();
        RigidBody* named = other_party(a != nullptr ? a->attachmentRoot() : nullptr,
                                       b != nullptr ? b->attachmentRoot() : nullptr, reference);
        if (named == nullptr) {
            return false;
        }
        write_id(text, named);
        return true;
    }
    if (event == WORLD_EVENT_HIT) {
        const char* hit = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
        float damage = 0.0f;
        unsigned token = 0;
        if (hit == nullptr || sys_sscanf(hit, "%f,%x", &damage, &token) != 2) {
            return false;
        }
        // A contact's token, or the touch record of a touch-only body's hit
        // (a bullet's or an explosion's), live during the touch call.
        ContactJoint* contact = live_record(static_cast<int32_t>(token), TOKEN_CONTACT);
        if (contact == nullptr) {
            contact = live_record(static_cast<int32_t>(token), TOKEN_TOUCH);
        }
        if (contact == nullptr) {
            return false;
        }
        RigidBody* named = other_party(contact->firstBody(), contact->secondBody(), reference);
        if (named == nullptr) {
            return false;
        }
        // The party names the object credited with the hit through an out
        // handle; nobody credited is id 0.
        ResourceRef credited;
        int32_t out = sys_token_of(&credited, TOKEN_RESOURCE);
        world_game.getInfo(named->owner, 24, out);
        sys_token_drop(&credited);
        sys_snprintf(text, CONTACT_TEXT_SIZE, "%d %f", static_cast<int>(credited.id()),
                     static_cast<double>(damage));
        return true;
    }
    // Touch and touch ended: both bodies or nothing, no attachment walk.
    ContactJoint* touch = live_record(argument, TOKEN_TOUCH);
    if (touch == nullptr || touch->firstBody() == nullptr || touch->secondBody() == nullptr) {
        return false;
    }
    write_id(text, other_party(touch->firstBody(), touch->secondBody(), reference));
    return true;
}

} // namespace

void world_deliver_script_event(ResourceRef& target, ResourceRef* sender, uint32_t code,
                                int32_t argument, GameInstanceData* data, const char* method) {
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
    // Only a live text token is a text: a stored integer or a message token
    // reaches the script as null.
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    char contact[CONTACT_TEXT_SIZE];
    if (event == WORLD_EVENT_COLLISION || event == WORLD_EVENT_HIT || event == WORLD_EVENT_TOUCH ||
        event == WORLD_EVENT_TOUCH_ENDED) {
        // Without a sender the text names the party that is not the target.
        uint32_t reference = sender != nullptr ? sender->id() : target.id();
        if (!contact_text(event, argument, reference, contact)) {
            return;
        }
        text = contact;
    }
    const char* name = method != nullptr ? method : "handleEvent";
    Instance* from = new_script_game_ref(sender);
    int32_t number = static_cast<int32_t>(event);
    if (event == WORLD_EVENT_TIMER) {
        world_call_method(data, name, WORLD_ARG_OBJECT, from, WORLD_ARG_INT, number, WORLD_ARG_INT,
                          argument, WORLD_ARG_END);
        return;
    }
    JavaMachine* machine = world_game.machine;
    Instance* string = text != nullptr && machine != nullptr ? machine->newString(text) : nullptr;
    world_call_method(data, name, WORLD_ARG_OBJECT, from, WORLD_ARG_INT, number, WORLD_ARG_OBJECT,
                      string, WORLD_ARG_END);
}
