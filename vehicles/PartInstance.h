#pragma once

#include "platform/Matrix3.h"
#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"
#include "world/NativeInstance.h"

#include <cstdint>

class FlapState;

// Render instances a part keeps: one per render record of its type.
constexpr int CAR_PART_RENDER_INSTANCE_COUNT = 16;

// Where a part object is.
enum PartPlacement : int32_t {
    PART_NOT_PLACED = 0,
    PART_ON_SLOT = 1, // mounted on a slot, or being mounted
    PART_AT_HOME = 2, // inside an inventory item, or returned to its home
    PART_LOOSE = 3,   // lying loose in the world
};

// The argument of a loose part's timer event (code 128): its check whether
// anyone still sees it.
constexpr int32_t PART_LOOSE_CHECK = 3;

// Bits of SlotInstance::flags.
enum SlotLinkFlag : int32_t {
    SLOT_HOLDS_PARENT = 0x1, // this slot holds the part on its parent
    SLOT_HOLDS_CHILD = 0x2,  // a child is mounted here
    SLOT_MOUNT_PENDING = 0x4,
    SLOT_REMOVAL_PENDING = 0x8,
    SLOT_DISABLED = 0x10, // no part can be mounted here
    SLOT_DAMAGED = 0x20,  // the damage pose replaces the slot's pose
    SLOT_LOCKED = 0x40,   // with SLOT_DISABLED: what hangs here is locked
};

// The garage filter bits of PartInstance::carFlags.
constexpr int32_t CAR_PART_HIDDEN = 0x10000000;
constexpr int32_t CAR_PART_HIGHLIGHTED = 0x20000000;

// One slot of a part object: the link to the part at its other end (the
// child mounted here, or the parent this part hangs on) and the slot's bent
// pose after a crash. Both ends of a link hold a SlotInstance naming each
// other.
class SlotInstance {
public:
    ResourceRef link;
    // The slot id on the part at the other end.
    int32_t otherSlot = 0;
    int32_t flags = 0; // SlotLinkFlag
    // The physics instance the slot belongs to (the part's mainPhysics); a
    // mounted child's pose is computed from it.
    ResourceRef attachment;
    // The car's hinge record of a flap slot, or null; the car sets it.
    FlapState* loosePart = nullptr;
    Vector3 damagePosition = {};
    Matrix3 damageOrientation = {};
};

// The native record of one part object (a wheel in the garage, a bumper on a
// car, a door fallen off on the road). The part type builds it from its
// descriptor; the car's own record begins with one, so a car is a part too.
// The record owns its handles and its slot array. Game thread only.
class PartInstance : public NativeInstance {
public:
    PartInstance() = default;
    // Frees the slot array.
    ~PartInstance() override;

    // Makes slotCount empty slot records, each attached to mainPhysics; any
    // earlier array goes. False (no slots) when it cannot be allocated.
    bool makeSlots(int32_t slotCount);
    // The slot record at index (declaration order), or null.
    SlotInstance* slotAt(int32_t index) const {
        return index >= 0 && index < slotInstanceCount ? &slotInstances[index] : nullptr;
    }

    // The part's physics instance: "part_comp" (a compound carrying all the
    // bodies) or, for a part that is only a click area, "click".
    ResourceRef physics;
    // The physics instance the part's pose refers to: "bbone", "cbone" or
    // physics itself.
    ResourceRef mainPhysics;
    // The click body's physics instance ("click" or "cbone").
    ResourceRef clickPhysics;
    // The "r_object" render instances, in render-record order.
    ResourceRef renders[CAR_PART_RENDER_INSTANCE_COUNT];
    int32_t renderInstanceCount = 0;
    int32_t placement = PART_NOT_PLACED; // PartPlacement
    // The car or part the part is to be mounted on or returned to.
    ResourceRef home;
    // CAR_PART_HIDDEN, CAR_PART_HIGHLIGHTED; a car keeps its own flags here.
    int32_t carFlags = 0;
    // Occupied slots: the link toward the parent and each mounted child.
    int32_t linkCount = 0;
    // One per slot of the type, in declaration order.
    SlotInstance* slotInstances = nullptr;
    int32_t slotInstanceCount = 0;
    // The type's at first; private run-time copies once painted or dented.
    ResourceRef texture;
    ResourceRef mesh;
    ResourceRef renderObject;
    // The id of the own game object.
    int32_t objectId = 0;
    // The wear binding from the slot the part is mounted on: a binding kind
    // in the low 16 bits, a wheel index in the high 16 bits; 0 unmounted.
    int32_t damageMode = 0;
    // 1.0 new, 0 broken off.
    float tear = 1.0f;
    // Accumulated wear: 0 new, 1 worn out. The car advances it in steps of
    // speed x time x wearRate.
    float wear = 0.0f;
    float wearRate = 0.0f;
    // The car the part belongs to; empty while on none.
    ResourceRef car;
    // The steering body (car records only).
    TrackedPtr steering;
};
