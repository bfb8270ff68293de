// Slot placement, lookup and the slot-fit rule.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "resources/Resource.h"
#include "vehicles/PartSlot.h"
#include "vehicles/PartType.h"

// With reference rotation R and origin o (the reference position, moved to
// the centre of mass c of a body that has mass: o = position + R c, where an
// instance puts the body's origin), a slot at p with orientation M becomes
// R^T (p - o) with orientation R^T M: its placement in the reference body's
// own axes. With the identity R that is p - o and M unchanged.
void PartType::placeSlots() {
    TypeBody* reference =
        mainBody >= 0 && mainBody < CAR_PART_BODY_COUNT ? &bodies[mainBody] : &clickArea;
    BodyDefinition* definition = reference->bodyDefinition();
    if (definition == nullptr) {
        return;
    }
    if (mainBody < 0) {
        definition->flags |= BD_MASSLESS;
    }
    const Matrix3& rotation = reference->orientation;
    Vector3 origin = reference->position;
    CollisionShape* shape = definition->collisionShape();
    if (definition->inverseMass > 0.0f && shape != nullptr) {
        Vector3 centre;
        centre.setRotated(rotation, shape->coreOffset);
        origin.add(centre);
    }
    Matrix3 inverse;
    inverse.setTranspose(rotation);
    for (T_ListNode* node = slots.first(); node != nullptr; node = node->next()) {
        auto* slot = static_cast<PartSlot*>(node);
        Vector3 offset = slot->position;
        offset.addScaled(origin, -1.0f);
        slot->position.setInverseRotated(rotation, offset);
        slot->orientation.preMultiply(inverse);
    }
}

PartSlot* PartType::findSlot(int32_t slotId) const {
    for (T_ListNode* node = slots.first(); node != nullptr; node = node->next()) {
        auto* slot = static_cast<PartSlot*>(node);
        if (slot->id == slotId) {
            return slot;
        }
    }
    return nullptr;
}

int PartType::slotsFit(ResourceRef& typeA, int32_t a, ResourceRef& typeB, int32_t b) {
    if (typeA.id() == typeB.id() && a == b) {
        return 0;
    }
    PartType* partA = partTypeOf(typeA);
    PartType* partB = partTypeOf(typeB);
    if (partA == nullptr || partB == nullptr) {
        return 0;
    }
    PartSlot* slotA = partA->findSlot(a);
    PartSlot* slotB = partB->findSlot(b);
    if (slotA == nullptr || slotB == nullptr) {
        return 0;
    }
    auto idA = static_cast<int32_t>(typeA.getResource()->id);
    auto idB = static_cast<int32_t>(typeB.getResource()->id);
    if (PartSlot::listNames(slotA->attach, idB, b) || PartSlot::listNames(slotB->attach, idA, a)) {
        return 1;
    }
    if (PartSlot::listsShare(slotA->attach, slotB->compatible) ||
        PartSlot::listsShare(slotB->attach, slotA->compatible)) {
        return 1;
    }
    return 0;
}

int32_t PartType::fittingSlotId(ResourceRef& other, int32_t otherSlot) {
    for (T_ListNode* node = slots.first(); node != nullptr; node = node->next()) {
        auto* slot = static_cast<PartSlot*>(node);
        if (slotsFit(typeRef, slot->id, other, otherSlot) != 0) {
            return slot->id;
        }
    }
    return 0;
}
