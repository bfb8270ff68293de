/*
 * Implements the script methods of Part objects and registers them, together with the dyno call,
 * in the script machine. A Part native unpacks its arguments, turns the receiver into a part
 * record and type through part_of, then reads or changes them; a receiver without a record gets a
 * neutral answer. Parts reach scripts as new objects from new_part_object, whose first int field
 * holds the token that part_of later resolves. Results travel as intptr_t or as float, and the
 * table keeps the two kinds in separate columns for registration.
 */
#include "vehicles/part_natives.h"

#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Class.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Thread.h"
#include "script/runtime/vm_fields.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartSlot.h"
#include "vehicles/PartType.h"
#include "vehicles/car_calc_dyno.h"
#include "vehicles/part_body.h"
#include "world/TypeBody.h"

#include <cstring>
#include <new>

namespace {

// Room of a slot damage text: six numbers of "%.3f".
constexpr int kDamageTextSize = 128;

// The part record and type behind a Part object: its "ptr" names a handle
// to the game object, whose native type must be a part or car type.
PartInstance* part_of(Instance* self, PartType** type) {
    auto* handle =
        self != nullptr
            ? static_cast<ResourceRef*>(sys_token_get(vm_get_int_field_at(self, 0), TOKEN_RESOURCE))
            : nullptr;
    *type = nullptr;
    // The type was cleared first, so the caller sees null when the token does not resolve;
    // otherwise car_part_record sets it.
    return handle != nullptr ? car_part_record(*handle, type) : nullptr;
}

// A new Part object whose "ptr" names a new handle to target; the object's
// finalizer frees the handle. Null when target is empty or no object results.
Instance* new_part_object(CallInfo* info, ResourceRef& target) {
    if (target.getResource() == nullptr) {
        return nullptr;
    }
    Class* asking = info->thread != nullptr ? info->thread->currentClass() : nullptr;
    Class* clazz = info->machine->lookupClass(asking, "LPart;");
    // The handle is allocated before the object, so a failed allocation never leaves a script
    // object without one.
    auto* handle = clazz != nullptr ? new (std::nothrow) ResourceRef : nullptr;
    if (handle == nullptr) {
        return nullptr;
    }
    Instance* object = clazz->newInstance();
    if (object == nullptr) {
        // No object owns the handle yet, so no finalizer would free it.
        delete handle;
        return nullptr;
    }
    handle->assign(target);
    // Field 0 is the one part_of reads, so the new object works as a receiver at once.
    vm_set_int_field_at(object, 0, sys_token_of(handle, TOKEN_RESOURCE));
    return object;
}

std::intptr_t object_result(Instance* object) {
    return reinterpret_cast<std::intptr_t>(object);
}

std::intptr_t get_slots(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    PartType* type = nullptr;
    // A non-null record guarantees a non-null type, which is why the natives test only the record
    // before using the type.
    return part_of(self, &type) != nullptr ? type->slotCount : 0;
}

std::intptr_t get_slot_id(CallInfo* info) {
    Instance* self = nullptr;
    int32_t index = 0;
    info->parseParameters(&self, &index);
    PartType* type = nullptr;
    PartSlot* slot = part_of(self, &type) != nullptr ? type->slotAt(index) : nullptr;
    return slot != nullptr ? slot->id : 0;
}

std::intptr_t get_slot_index(CallInfo* info) {
    Instance* self = nullptr;
    int32_t id = 0;
    info->parseParameters(&self, &id);
    PartType* type = nullptr;
    int32_t index = part_of(self, &type) != nullptr ? type->slotIndex(id) : -1;
    // A negative index, such as the -1 used without a record, becomes 0, so an answer of 0 does
    // not prove that the slot exists.
    return index >= 0 ? index : 0;
}

std::intptr_t part_on_slot(CallInfo* info) {
    Instance* self = nullptr;
    int32_t id = 0;
    info->parseParameters(&self, &id);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    if (record == nullptr) {
        return 0;
    }
    // The id -1 stands for the part itself; the answer is a new Part object for it, not the
    // receiver.
    if (id == -1) {
        return object_result(new_part_object(info, record->self));
    }
    SlotInstance* slot = type->findSlotInstance(record, id);
    // A slot with an empty link also answers null, because new_part_object refuses an empty
    // target.
    return slot != nullptr ? object_result(new_part_object(info, slot->link)) : 0;
}

std::intptr_t slot_id_on_slot(CallInfo* info) {
    Instance* self = nullptr;
    int32_t id = 0;
    info->parseParameters(&self, &id);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    SlotInstance* slot = record != nullptr ? type->findSlotInstance(record, id) : nullptr;
    // This is the id of the slot at the far end of the link, as disable_slot uses it to find that
    // slot on the other part.
    return slot != nullptr ? slot->otherSlot : 0;
}

std::intptr_t get_slot_damage(CallInfo* info) {
    Instance* self = nullptr;
    int32_t index = 0;
    info->parseParameters(&self, &index);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    // The two damage natives take a slot's index, while partOnSlot, slotIDOnSlot and disableSlot
    // take its id.
    SlotInstance* slot = record != nullptr ? record->slotAt(index) : nullptr;
    char text[kDamageTextSize] = {};
    // The text stays empty for an undamaged or absent slot. setSlotDamage takes an empty text as
    // "no damage", so a value read here can be handed back to it in either state.
    if (slot != nullptr && (slot->flags & SLOT_DAMAGED) != 0) {
        Ypr angles;
        // The matrix is turned into three angles, so the text holds x, y, z, yaw, pitch and roll,
        // in the order the setter scans them.
        angles.setFromMatrix(slot->damageOrientation);
        sys_snprintf(text, kDamageTextSize, "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f", slot->damagePosition.x,
                     slot->damagePosition.y, slot->damagePosition.z, angles.yaw, angles.pitch,
                     angles.roll);
    }
    return object_result(info->machine->newString(text));
}

std::intptr_t set_slot_damage(CallInfo* info) {
    Instance* self = nullptr;
    int32_t index = 0;
    // The string argument arrives as a token of its text, not as an object pointer.
    std::uintptr_t textToken = 0;
    info->parseParameters(&self, &index, &textToken);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    SlotInstance* slot = record != nullptr ? record->slotAt(index) : nullptr;
    if (slot == nullptr) {
        return 0;
    }
    const char* text =
        static_cast<const char*>(sys_token_get(static_cast<int>(textToken), TOKEN_TEXT));
    // A missing text or one of fewer than two characters clears the damage mark. The stored pose
    // stays but is no longer reported, since the getter tests the flag.
    if (text == nullptr || std::strlen(text) < 2) {
        slot->flags &= ~SLOT_DAMAGED;
        return 0;
    }
    // Numbers the text does not supply stay 0: "0.1,0.2" fills the first two entries and leaves
    // the other four at 0.
    float pose[6] = {};
    sys_sscanf(text, "%f,%f,%f,%f,%f,%f", &pose[0], &pose[1], &pose[2], &pose[3], &pose[4],
               &pose[5]);
    world_set_pose(slot->damagePosition, slot->damageOrientation, pose);
    slot->flags |= SLOT_DAMAGED;
    return 0;
}

std::intptr_t get_car(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    // The answer is the car's resource id, 0 when there is none. This form and get_car_object
    // share one script name and differ only in the descriptor.
    return record != nullptr && record->car.getResource() != nullptr
               ? static_cast<std::intptr_t>(record->car.id())
               : 0;
}

// The form that answers an object: the car's Part object, or null.
std::intptr_t get_car_object(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    return record != nullptr ? object_result(new_part_object(info, record->car)) : 0;
}

float get_wear(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    // Scripts see condition, the record keeps wear: a stored 0.25 is answered as 0.75, and setting
    // 0.75 stores 0.25 again. Without a record the answer is that of an unworn part.
    return record != nullptr ? 1.0f - record->wear : 1.0f;
}

float set_wear(CallInfo* info) {
    Instance* self = nullptr;
    float value = 0.0f;
    info->parseParameters(&self, &value);
    PartType* type = nullptr;
    if (PartInstance* record = part_of(self, &type)) {
        record->wear = 1.0f - value;
    }
    // The argument is answered even when no record was found, so the result does not confirm the
    // change.
    return value;
}

float get_tear(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    // Unlike wear, tear is passed through without inversion in both directions.
    return record != nullptr ? record->tear : 1.0f;
}

float set_tear(CallInfo* info) {
    Instance* self = nullptr;
    float value = 0.0f;
    info->parseParameters(&self, &value);
    PartType* type = nullptr;
    if (PartInstance* record = part_of(self, &type)) {
        record->tear = value;
    }
    return value;
}

// Both ends of a link agree: the same change is made on the slot at the
// other end.
void set_slot_mode(SlotInstance* slot, int32_t mode) {
    // Both flags are cleared first, so going from mode 2 to 1 drops the lock, and a mode other
    // than 1 or 2 enables the slot.
    slot->flags &= ~(SLOT_DISABLED | SLOT_LOCKED);
    if (mode == 1) {
        slot->flags |= SLOT_DISABLED;
    } else if (mode == 2) {
        slot->flags |= SLOT_DISABLED | SLOT_LOCKED;
    }
}

std::intptr_t disable_slot(CallInfo* info) {
    Instance* self = nullptr;
    int32_t id = 0;
    int32_t mode = 0;
    info->parseParameters(&self, &id, &mode);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    SlotInstance* slot = record != nullptr ? type->findSlotInstance(record, id) : nullptr;
    if (slot == nullptr) {
        return 0;
    }
    set_slot_mode(slot, mode);
    PartType* otherType = nullptr;
    // With an empty link there is no other record, and only the slot on this side changes.
    PartInstance* other = car_part_record(slot->link, &otherType);
    // otherSlot is an id within the other part, so it is looked up through that part's type.
    if (SlotInstance* theirs =
            other != nullptr ? otherType->findSlotInstance(other, slot->otherSlot) : nullptr) {
        set_slot_mode(theirs, mode);
    }
    return 0;
}

std::intptr_t get_texture(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    return record != nullptr ? static_cast<std::intptr_t>(record->texture.id()) : 0;
}

std::intptr_t set_texture(CallInfo* info) {
    Instance* self = nullptr;
    int32_t id = 0;
    info->parseParameters(&self, &id);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    // A texture can be replaced but not added: a part whose handle is empty is left alone. The
    // answer is 1 in either case.
    if (record != nullptr && record->texture.getResource() != nullptr) {
        type->setTexture(record, static_cast<uint32_t>(id));
    }
    return 1;
}

std::intptr_t get_mesh(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    return record != nullptr ? static_cast<std::intptr_t>(record->mesh.id()) : 0;
}

std::intptr_t set_mesh(CallInfo* info) {
    Instance* self = nullptr;
    int32_t id = 0;
    info->parseParameters(&self, &id);
    PartType* type = nullptr;
    PartInstance* record = part_of(self, &type);
    // The same rule as for the texture: only a part that already has a mesh gets another, and the
    // answer is 1 regardless.
    if (record != nullptr && record->mesh.getResource() != nullptr) {
        type->setMesh(record, static_cast<uint32_t>(id));
    }
    return 1;
}

std::intptr_t get_logo(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    PartType* type = nullptr;
    // The logo belongs to the type, so parts of one type answer the same id.
    return part_of(self, &type) != nullptr ? static_cast<std::intptr_t>(type->logo.id()) : 0;
}

} // namespace

// Each row fills one of the two function columns, the last for natives that return float. The
// first row also serves as the registration mark, so its class and method name must not be
// registered by other code beforehand.
PartNativeRow car_part_natives[CAR_PART_NATIVE_COUNT] = {
    {"LPart;", "getSlots", "()I", get_slots, nullptr},
    {"LPart;", "getSlotID", "(I)I", get_slot_id, nullptr},
    {"LPart;", "getSlotIndex", "(I)I", get_slot_index, nullptr},
    {"LPart;", "partOnSlot", "(I)LPart;", part_on_slot, nullptr},
    {"LPart;", "slotIDOnSlot", "(I)I", slot_id_on_slot, nullptr},
    {"LPart;", "getSlotDamage", "(I)LString;", get_slot_damage, nullptr},
    {"LPart;", "setSlotDamage", "(ILString;)V", set_slot_damage, nullptr},
    {"LPart;", "getCar", "()LPart;", get_car_object, nullptr},
    {"LPart;", "getWear", "()F", nullptr, get_wear},
    {"LPart;", "setWear", "(F)F", nullptr, set_wear},
    {"LPart;", "getTear", "()F", nullptr, get_tear},
    {"LPart;", "setTear", "(F)F", nullptr, set_tear},
    {"LPart;", "disableSlot", "(II)V", disable_slot, nullptr},
    {"LPart;", "getTexture", "()I", get_texture, nullptr},
    {"LPart;", "setTexture", "(I)I", set_texture, nullptr},
    {"LPart;", "getMesh", "()I", get_mesh, nullptr},
    {"LPart;", "setMesh", "(I)I", set_mesh, nullptr},
    {"LPart;", "getLogo", "()I", get_logo, nullptr},
    {"LPart;", "getCar", "()I", get_car, nullptr},
    {"LDynoData;", "calcDyno", "(F)F", nullptr, car_calc_dyno},
};
namespace {

// The once-only mark lives in the machine: its own list of registrations.
bool registered_with(JavaMachine* machine) {
    // The rows are added together in one pass, so finding the first one stands for the whole
    // table. The descriptor is not compared.
    const PartNativeRow& first = car_part_natives[0];
    for (T_ListNode* node = machine->nativeList()->first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<NativeEntry*>(node);
        if (std::strcmp(entry->className, first.className) == 0 &&
            std::strcmp(entry->methodName, first.methodName) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

void car_register_part_natives(JavaMachine* machine) {
    // A second call on the same machine adds nothing, while another machine gets its own
    // registrations.
    if (machine == nullptr || registered_with(machine)) {
        return;
    }
    for (const PartNativeRow& row : car_part_natives) {
        // The pointer's type selects the addNative overload, so the float column has to be tested
        // before a row is passed on.
        if (row.floatFunction != nullptr) {
            machine->addNative(row.className, row.methodName, row.descriptor, row.floatFunction);
        } else {
            machine->addNative(row.className, row.methodName, row.descriptor, row.function);
        }
    }
}
