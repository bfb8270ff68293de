// What a part answers to getInfo.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/RigidBody.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "script/runtime/vm_numeric.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartSlot.h"
#include "vehicles/PartType.h"
#include "vehicles/SlotAttachment.h"
#include "vehicles/part_body.h"
#include "world/types/world_body_of.h"
#include "world/types/world_type_info.h"

namespace {

// The pair "%d %d" (type id, slot id) of a text argument; false without one.
bool read_pair(int32_t argument, ResourceRef& typeHandle, int32_t& slotId) {
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    int32_t typeId = 0;
    slotId = 0;
    // One number is enough: "12" gives type 12 and slot 0. An empty text makes the scan return
    // less than 1 and counts as no pair.
    if (text == nullptr || sys_sscanf(text, "%d %d", &typeId, &slotId) < 1) {
        return false;
    }
    typeHandle.set(static_cast<uint32_t>(typeId));
    return true;
}

// The answer is in hundredths plus 1, so that 0 can mean "no body": a radius of 0.5 gives 51, and
// a body without a shape gives 1. The exact radius goes to the caller's float when argument is a
// token for one.
int32_t bounding_radius(PartInstance* record, int32_t argument) {
    RigidBody* body = world_body_of(record->physics);
    if (body == nullptr) {
        return 0;
    }
    BodyDefinition* definition = body->bodyDefinition();
    CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    float radius = shape != nullptr ? shape->boundingRadius : 0.0f;
    if (auto* out = static_cast<float*>(sys_token_get(argument, TOKEN_AXIS_VALUE))) {
        *out = radius;
    }
    return 1 + vm_float_to_int(100.0f * radius);
}

// The caller's struct works both ways: slotId is read from it and attachment is written to it. For
// an unknown slot the handle is released, so the caller does not go on with an old one.
int32_t slot_attachment(PartType* type, PartInstance* record, int32_t argument) {
    auto* out = static_cast<SlotAttachment*>(sys_token_get(argument, TOKEN_SLOT_ATTACHMENT));
    if (out == nullptr) {
        return 0;
    }
    SlotInstance* slot = type->findSlotInstance(record, out->slotId);
    if (slot == nullptr) {
        out->attachment.release();
        return 0;
    }
    out->attachment.assign(slot->attachment);
    return static_cast<int32_t>(out->attachment.id());
}

// Slot 0 stands for any slot of the other type. Its slots are then tried in list order and the
// first nonzero answer wins; 0 means that nothing fits.
int32_t fitting_any(PartType* type, ResourceRef& other, int32_t slotId) {
    if (slotId != 0) {
        return type->fittingSlotId(other, slotId);
    }
    PartType* otherType = PartType::partTypeOf(other);
    if (otherType == nullptr) {
        return 0;
    }
    for (T_ListNode* node = otherType->slots.first(); node != nullptr; node = node->next()) {
        int32_t found = type->fittingSlotId(other, static_cast<PartSlot*>(node)->id);
        if (found != 0) {
            return found;
        }
    }
    return 0;
}

} // namespace

int32_t PartType::getInfo(NativeInstance* instance, int code, int32_t argument) {
    // The type loads on first use. This has to come before the switch, because answers such as
    // category and slotCount are read from the type.
    if (loaded == 0) {
        load();
    }
    auto* record = static_cast<PartInstance*>(instance);
    ResourceRef typeHandle;
    int32_t slotId = 0;
    switch (code) {
    case 1:
        return world_info_bind_out(record->physics, argument);
    case 6:
        return world_info_bind_out(typeRef, argument);
    case 7:
        // createInstance asks its parent for this code to tell whether the new part goes onto a
        // car or part, into an inventory or loose.
        return CAR_KIND_PART;
    case 11:
        return bounding_radius(record, argument);
    case 15:
        // The remaining tear in percent: a new part starts at 1.0 and answers 100, and one at 0.75
        // answers 75.
        return vm_float_to_int(record->tear * 100.0f);
    case 23:
        return world_info_bind_out(record->renders[0], argument);
    case 39:
        // Slots not linked yet: 5 slots with 2 links give 3.
        return slotCount - record->linkCount;
    case 40:
        // read_pair fills typeHandle and slotId before the search uses them; without a readable
        // pair the answer is 0.
        return read_pair(argument, typeHandle, slotId)
                   ? findFreeFittingSlot(record, typeHandle, slotId)
                   : 0;
    case 41:
        return removability(record);
    case 43:
        return world_info_bind_out(record->car, argument);
    case 47:
        return slot_attachment(this, record, argument);
    case 55:
        return category;
    case 58:
        return read_pair(argument, typeHandle, slotId) ? fitting_any(this, typeHandle, slotId) : 0;
    default:
        return 0;
    }
}
