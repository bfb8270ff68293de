#pragma once

#include "platform/Matrix3.h"
#include "platform/T_List.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"

#include <cstdint>

// Room of a slot's or an entry's name, terminator included.
constexpr int CAR_SLOT_NAME_SIZE = 32;

// One "bolt" line of a slot: where a bolt sits and what draws it. Bolt poses
// stay in the part's own axes.
class PartBolt : public T_ListNode {
public:
    Vector3 position = {};
    Matrix3 orientation = {};
    ResourceRef render;
};

// One "attach" or "compatible" line of a slot: slot slotId of the part type
// whose game type resource has the global id partType.
class SlotPartEntry : public T_ListNode {
public:
    int32_t partType = 0;
    int32_t slotId = 0;
    char name[CAR_SLOT_NAME_SIZE] = {};

    bool names(int32_t type, int32_t slot) const { return partType == type && slotId == slot; }
};

// One "flap" line of a car slot: a hinged part (door, bonnet) turning about
// pivot between limitA and limitB. Both axes are unit vectors, or zero.
struct SlotFlap {
    Vector3 pivot = {};
    Vector3 axisA = {};
    Vector3 axisB = {};
    float limitA = 0.0f;
    float limitB = 0.0f;
    float current = 0.0f;
    int32_t state = 0;
};

// A place on a part type where another part can be mounted, with the rules
// of what fits there. After the type's load its pose is in the reference
// body's axes. The slot owns its bolts, entries and flap, and deletes them
// with itself. Game thread only.
class PartSlot : public T_ListNode {
public:
    PartSlot() = default;
    ~PartSlot() override;

    Vector3 position = {};
    Matrix3 orientation = {};
    // The slot id; 0 is valid, although several queries answer 0 for none.
    int32_t id = 0;
    char name[CAR_SLOT_NAME_SIZE] = {};
    // The damage mode of a part mounted here; 1: the mode of the part it
    // hangs on.
    int32_t damageMode = 1;
    // Car slots: n from 1 on ties the slot to wheel (n - 1) mod 100.
    int32_t slotType = 0;
    int32_t boltCount = 0;
    T_List bolts;      // PartBolt
    T_List attach;     // SlotPartEntry: the slots this one connects to
    T_List compatible; // SlotPartEntry: slots whose connections this one shares
    SlotFlap* flap = nullptr;

    // Whether an entry of list names (type, slot).
    static bool listNames(const T_List& list, int32_t type, int32_t slot);
    // Whether an entry of attach equals (same type and slot) an entry of
    // compatible.
    static bool listsShare(const T_List& attach, const T_List& compatible);
};
