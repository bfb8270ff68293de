#pragma once

#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"

#include <cstdint>

// The record a part or a car answers getInfo 47 with, named by a
// TOKEN_SLOT_ATTACHMENT token that lives during the call: slotId goes in;
// out come the physics instance the slot belongs to and, for a car's wheel
// slots, a second attachment with its position and rotation (a part fills
// only the first handle).
struct SlotAttachment {
    int32_t slotId = 0;
    ResourceRef attachment;
    ResourceRef second;
    Vector3 position = {};
    Matrix3 rotation = {};
};
