/*
 * Owns a part's array of slot records and rebuilds it on request, attaching new slots to the
 * part's main physics.
 */
#include "vehicles/PartInstance.h"

#include <new>

PartInstance::~PartInstance() {
    delete[] slotInstances;
}

bool PartInstance::makeSlots(int32_t slotCount) {
    delete[] slotInstances;
    slotInstances = nullptr;
    // Cleared before allocating, so a failure leaves no slots rather than a stale count.
    slotInstanceCount = 0;
    if (slotCount <= 0) {
        return true;
    }
    slotInstances = new (std::nothrow) SlotInstance[slotCount];
    if (slotInstances == nullptr) {
        return false;
    }
    slotInstanceCount = slotCount;
    for (int32_t i = 0; i < slotCount; ++i) {
        slotInstances[i].attachment.assign(mainPhysics);
        slotInstances[i].damageOrientation.setIdentity();
    }
    return true;
}
