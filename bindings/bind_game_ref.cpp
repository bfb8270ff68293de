// The natives of the script class GameRef: a handle to a game object, its
// creation, events, queries, flags and placement. The traffic and pedestrian
// methods live with the traffic natives.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "physics/PhysicsWorld.h"
#include "physics/phys_world_tree.h"
#include "platform/ArgPack.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "resources/GameInstanceData.h"
#include "resources/GameTypeData.h"
#include "resources/ResourceRef.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/world_object.h"

#include <cstdint>

namespace {

// The script class of a game type record, null for none.
Class* script_class_of(ResourceRef& handle) {
    // The cast is unchecked, so the handle must name a game type record; both callers test for
    // UC_TGAME first. The data may also come back null, which reads the same as a type without a
    // class.
    auto* data = static_cast<GameTypeData*>(handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    return data != nullptr ? data->scriptClass : nullptr;
}

// create(parent, type id, parameters, alias): a game object of that type
// under the parent, this handle bound to it; its script half as the result.
std::intptr_t game_create(CallInfo* info) {
    const BindCreateArgs args = bind_create_args(info);
    ResourceRef* handle = bind_required_handle(args.self);
    // The parent must be given and have a live record, since it is passed on by reference.
    // Otherwise nothing is created, the handle keeps what it was bound to and the script gets
    // null.
    if (handle == nullptr || args.parent == nullptr || args.parent->getResource() == nullptr) {
        return 0;
    }
    ResourceRef type;
    type.setId(static_cast<std::uint32_t>(args.typeId));
    handle->bind(res_create_game_instance(*args.parent, type, args.params, args.alias));
    // The new object is looked up again through the handle just bound. Null comes back both when
    // there is no object data and when the object has no script half, so a script cannot take null
    // alone as a failed creation.
    GameInstanceData* data = world_acquire_object(*handle);
    return bind_result(data != nullptr ? data->scriptObject : nullptr);
}

// queueEvent(sender, code, text): delivered to this object at once.
std::intptr_t game_queue_event(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t senderPointer = 0;
    std::int32_t code = 0;
    std::uintptr_t textPointer = 0;
    // The targets stand in the order of the registered signature, with self in front: a reference,
    // an int, a String. Changing one side means changing the other.
    info->parseParameters(&self, &senderPointer, &code, &textPointer);
    ResourceRef* handle = bind_required_handle(self);
    if (handle == nullptr) {
        return 0;
    }
    world_game.sendTextEvent(*handle, bind_handle_arg(senderPointer),
                             static_cast<std::uint32_t>(code), bind_text_of(textPointer), nullptr);
    return 0;
}

std::intptr_t game_get_pos(CallInfo* info) {
    ResourceRef* handle = bind_required_handle(bind_self(info));
    if (handle == nullptr) {
        return 0;
    }
    // Starts at zero, so a position that getPos leaves unwritten reaches the script as (0, 0, 0)
    // and not as stack contents. Null is returned only for a missing handle or when no script
    // vector could be made.
    Vector3 position = {};
    GameRef::getPos(*handle, position);
    return bind_result(bind_new_vector3(info, position));
}

std::intptr_t game_get_ori(CallInfo* info) {
    ResourceRef* handle = bind_required_handle(bind_self(info));
    if (handle == nullptr) {
        return 0;
    }
    // Zeroed for the same reason as the position in getPos: untouched angles read as 0.
    Ypr orientation = {};
    GameRef::getOri(*handle, orientation);
    return bind_result(bind_new_ypr(info, orientation));
}

// The object's getInfo 3 writes its velocity.
std::intptr_t game_get_vel(CallInfo* info) {
    ResourceRef* handle = bind_required_handle(bind_self(info));
    return handle != nullptr ? bind_result(bind_info_vector(info, *handle, 3)) : 0;
}

std::intptr_t game_get_info(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t code = 0;
    std::int32_t argument = 0;
    info->parseParameters(&self, &code, &argument);
    ResourceRef* handle = bind_required_handle(self);
    // Code, argument and result pass through unchanged, so their meaning depends on the object
    // asked. An object without a handle gives 0, which a script cannot tell from a real answer of
    // 0.
    return handle != nullptr ? world_game.getInfo(*handle, code, argument) : 0;
}

std::intptr_t game_get_flags(CallInfo* info) {
    ResourceRef* handle = bind_handle_of(bind_self(info));
    Resource* record = handle != nullptr ? handle->getResource() : nullptr;
    // The cast to a signed 32-bit value comes before the widening to the result type, so a set top
    // bit reaches the script as a negative int: flags 0x80000000 arrive as -2147483648. No record
    // reads as no flags.
    return record != nullptr ? static_cast<std::int32_t>(record->flags) : 0;
}

// ORs the mask in; with RIF_WORLDTREEROOT the object becomes the root of
// its own world tree.
std::intptr_t game_set_flags(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t mask = 0;
    info->parseParameters(&self, &mask);
    ResourceRef* handle = bind_handle_of(self);
    Resource* record = handle != nullptr ? handle->getResource() : nullptr;
    if (record == nullptr) {
        return 0;
    }
    // Bits are only added: flags 1 with mask 4 become 5, and a mask of 0 changes nothing. Taking
    // bits away is the work of clearFlags.
    record->flags |= static_cast<std::uint32_t>(mask);
    // Tests the mask and not the resulting flags. Adding another bit to an object that is a root
    // already does not run the root step again, while passing the root bit a second time does.
    if ((static_cast<std::uint32_t>(mask) & RIF_WORLDTREEROOT) != 0) {
        record->setWorldTreeRoot(*handle);
    }
    return 0;
}

std::intptr_t game_clear_flags(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t mask = 0;
    info->parseParameters(&self, &mask);
    if (ResourceRef* handle = bind_handle_of(self)) {
        // Goes through the handle, not straight to the record as setFlags does, so there is no
        // test for a live record here.
        handle->clearFlags(static_cast<std::uint32_t>(mask));
    }
    return 0;
}

std::intptr_t game_set_parent(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t parentPointer = 0;
    info->parseParameters(&self, &parentPointer);
    ResourceRef* handle = bind_required_handle(self);
    if (handle == nullptr) {
        return 0;
    }
    // Stands in for a null parent, because setParent takes a reference: a script that passes null
    // hands over an empty handle.
    ResourceRef none;
    ResourceRef* parent = bind_handle_arg(parentPointer);
    handle->setParent(parent != nullptr ? *parent : none);
    return 0;
}

// Re-creates the object at the position with the angles ("ffffff").
void place(ResourceRef& handle, const Vector3& position, const Ypr& angles) {
    ArgPack pack;
    // One letter for each value, in the order x, y, z, yaw, pitch, roll. The re-creation receives
    // this order, so a value added or moved here needs the format and the reader changed with it.
    pack.build("ffffff", static_cast<double>(position.x), static_cast<double>(position.y),
               static_cast<double>(position.z), static_cast<double>(angles.yaw),
               static_cast<double>(angles.pitch), static_cast<double>(angles.roll));
    // The pack is local and passed by address; it lives only until this call returns.
    GameRef::reCreate(handle, &pack);
}

std::intptr_t game_set_pos(CallInfo* info) {
    Instance* self = nullptr;
    Instance* vector = nullptr;
    info->parseParameters(&self, &vector);
    ResourceRef* handle = bind_required_handle(self);
    if (handle == nullptr) {
        return 0;
    }
    Vector3 position = {};
    bind_read_vector3(vector, &position);
    // The angles passed are all zero, so moving an object this way also resets its orientation:
    // one turned to yaw 1.5 is re-created with yaw 0. To keep the turn, a script passes the angles
    // from getOri to setMatrix along with the new position.
    place(*handle, position, Ypr{});
    return 0;
}

std::intptr_t game_set_matrix(CallInfo* info) {
    Instance* self = nullptr;
    Instance* vector = nullptr;
    Instance* ypr = nullptr;
    // Takes a position and three angles, not a matrix. Both go into a single re-creation; calling
    // setPos afterwards would discard the angles.
    info->parseParameters(&self, &vector, &ypr);
    ResourceRef* handle = bind_required_handle(self);
    if (handle == nullptr) {
        return 0;
    }
    // Both start at zero, so whatever the two reads leave unwritten places the object at the
    // origin or unturned.
    Vector3 position = {};
    Ypr angles = {};
    bind_read_vector3(vector, &position);
    bind_read_ypr(ypr, &angles);
    place(*handle, position, angles);
    return 0;
}

std::intptr_t game_set_active_collision(CallInfo* info) {
    if (ResourceRef* handle = bind_required_handle(bind_self(info))) {
        phys_set_active_collision(*handle);
    }
    return 0;
}

// setWater(level, a, b): a horizontal water surface at the level with the
// two coefficients, or no water when either is not above 0.
std::intptr_t game_set_water(CallInfo* info) {
    Instance* self = nullptr;
    float level = 0.0f;
    float first = 0.0f;
    float second = 0.0f;
    info->parseParameters(&self, &level, &first, &second);
    ResourceRef* handle = bind_handle_of(self);
    // The object only has to exist. The water belongs to the one physics world, so the last call
    // counts, whichever object it was made on.
    if (handle == nullptr || handle->getResource() == nullptr) {
        return 0;
    }
    // Both coefficients must be above 0: setWater(2, 1, 0) switches the water off, and so does a
    // NaN in either, as its comparison is false.
    if (first > 0.0f && second > 0.0f) {
        // The surface is a plane given by its upward normal and one point on it, with y as the
        // height: level 2 gives the plane y = 2 everywhere.
        const Vector3 normal = {0.0f, 1.0f, 0.0f};
        const Vector3 point = {0.0f, level, 0.0f};
        phys_world->setWater(first, second, &normal, &point, nullptr);
        phys_world->waterOn = 1;
    } else {
        // Only the switch is cleared; the surface set before stays in the physics world, unused
        // until a later call sets a new one.
        phys_world->waterOn = 0;
    }
    return 0;
}

std::intptr_t game_is_scripted(CallInfo* info) {
    ResourceRef* handle = bind_handle_of(bind_self(info));
    Resource* record = handle != nullptr ? handle->getResource() : nullptr;
    if (record == nullptr) {
        return 0;
    }
    // The record's type decides how its data may be read: an object is asked for its script half,
    // a type for its class. Every other kind of record answers 0.
    if (record->type == UC_IGAME) {
        GameInstanceData* data = world_acquire_object(*handle);
        return data != nullptr && data->scriptObject != nullptr ? 1 : 0;
    }
    if (record->type == UC_TGAME) {
        return script_class_of(*handle) != nullptr ? 1 : 0;
    }
    return 0;
}

// A game object's script half; of a game type, a new object of its class
// whose constructor never ran.
std::intptr_t game_get_script_instance(CallInfo* info) {
    ResourceRef* handle = bind_handle_of(bind_self(info));
    Resource* record = handle != nullptr ? handle->getResource() : nullptr;
    if (record == nullptr) {
        return 0;
    }
    // Repeated calls on an object give the script half it holds at that time; nothing is created.
    if (record->type == UC_IGAME) {
        GameInstanceData* data = world_acquire_object(*handle);
        return bind_result(data != nullptr ? data->scriptObject : nullptr);
    }
    if (record->type == UC_TGAME) {
        // Each call on a type makes another object, so two calls give two unrelated ones. A type
        // without a class gives null.
        Class* clazz = script_class_of(*handle);
        return bind_result(clazz != nullptr ? clazz->newInstance() : nullptr);
    }
    return 0;
}

} // namespace

// Each signature must agree with what its native parses: setWater's "(FFF)V" stands for three
// floats, and self comes first without appearing in the string. Natives declared V still return 0,
// which carries no meaning. The functions are local to this file, so this registration is the way
// scripts reach them.
void bind_game_ref_natives(JavaMachine* machine) {
    machine->addNative("LGameRef;", "create", "(LGameRef;ILString;LString;)LGameType;",
                       game_create);
    machine->addNative("LGameRef;", "setWater", "(FFF)V", game_set_water);
    machine->addNative("LGameRef;", "getFlags", "()I", game_get_flags);
    machine->addNative("LGameRef;", "setFlags", "(I)V", game_set_flags);
    machine->addNative("LGameRef;", "clearFlags", "(I)V", game_clear_flags);
    machine->addNative("LGameRef;", "getPos", "()LVector3;", game_get_pos);
    machine->addNative("LGameRef;", "getOri", "()LYpr;", game_get_ori);
    machine->addNative("LGameRef;", "getVel", "()LVector3;", game_get_vel);
    machine->addNative("LGameRef;", "getInfo", "(II)I", game_get_info);
    machine->addNative("LGameRef;", "queueEvent", "(LResourceRef;ILString;)V", game_queue_event);
    machine->addNative("LGameRef;", "setParent", "(LResourceRef;)V", game_set_parent);
    machine->addNative("LGameRef;", "setPos", "(LVector3;)V", game_set_pos);
    machine->addNative("LGameRef;", "setMatrix", "(LVector3;LYpr;)V", game_set_matrix);
    machine->addNative("LGameRef;", "isScripted", "()I", game_is_scripted);
    machine->addNative("LGameRef;", "getScriptInstance", "()LObject;", game_get_script_instance);
    machine->addNative("LGameRef;", "setActiveCollision", "()V", game_set_active_collision);
}
