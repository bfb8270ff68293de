// The descriptor keywords of a part's slots and what hangs on them.
#include "platform/sys_cfg.h"
#include "platform/sys_text.h"
#include "vehicles/PartSlot.h"
#include "vehicles/PartType.h"
#include "vehicles/part_keywords.h"
#include "world/TypeBody.h"

#include <new>

namespace {

PartType* part_of(void* context) {
    return static_cast<PartType*>(context);
}

// The last slot of an unguarded type, or null.
PartSlot* open_slot(PartType* type) {
    // Slot details apply to the slot declared last, so a descriptor has to give the "slot" line
    // first; details without one are ignored.
    return type->loaded == 0 ? type->lastSlot() : nullptr;
}

void add_entry(char* line, PartType* type, T_List& list) {
    int partType = 0;
    int slotId = 0;
    // The scan takes at most 31 characters plus the terminator, so CAR_SLOT_NAME_SIZE must not go
    // below 32. Fields missing from the line keep their zero or empty start values.
    char name[CAR_SLOT_NAME_SIZE] = {};
    sys_sscanf(sys_cfg_arguments(line), "%d %d %31s", &partType, &slotId, name);
    auto* entry = new (std::nothrow) SlotPartEntry;
    if (entry == nullptr) {
        return;
    }
    // The type number goes through the type's translation before it is stored, while the slot id
    // is kept as written.
    entry->partType = static_cast<int32_t>(type->translate(partType));
    entry->slotId = slotId;
    sys_strncpy(entry->name, name, CAR_SLOT_NAME_SIZE);
    list.append(entry);
}

} // namespace

// Adds a slot at the end of the list, which makes it the one later lines describe. The order of
// these lines also fixes the index that pairs a slot with its instance in the part's record.
void car_part_keyword_slot(char* line, void* context) {
    PartType* type = part_of(context);
    if (type->loaded != 0) {
        return;
    }
    float pose[6] = {};
    int id = 0;
    char name[CAR_SLOT_NAME_SIZE] = {};
    sys_sscanf(sys_cfg_arguments(line), "%f %f %f %f %f %f %d %31s", &pose[0], &pose[1], &pose[2],
               &pose[3], &pose[4], &pose[5], &id, name);
    auto* slot = new (std::nothrow) PartSlot;
    if (slot == nullptr) {
        return;
    }
    world_set_pose(slot->position, slot->orientation, pose);
    slot->id = id;
    sys_strncpy(slot->name, name, CAR_SLOT_NAME_SIZE);
    type->slots.append(slot);
    ++type->slotCount;
}

// Adds a bolt to the last slot. boltCount is what placeOnSlot and beginRemoval add up, so it has
// to stay in step with the list.
void car_part_keyword_bolt(char* line, void* context) {
    PartType* type = part_of(context);
    PartSlot* slot = open_slot(type);
    if (slot == nullptr) {
        return;
    }
    float pose[6] = {};
    int render = 0;
    sys_sscanf(sys_cfg_arguments(line), "%f %f %f %f %f %f %d", &pose[0], &pose[1], &pose[2],
               &pose[3], &pose[4], &pose[5], &render);
    auto* bolt = new (std::nothrow) PartBolt;
    if (bolt == nullptr) {
        return;
    }
    world_set_pose(bolt->position, bolt->orientation, pose);
    // Render number 0 stands for the type's default bolt. Its id is read at this moment, so a
    // default set later does not reach bolts already added.
    bolt->render.setId(render == 0 ? type->defaultBolt.id() : type->translate(render));
    slot->bolts.append(bolt);
    ++slot->boltCount;
}

void car_part_keyword_attach(char* line, void* context) {
    PartType* type = part_of(context);
    if (PartSlot* slot = open_slot(type)) {
        add_entry(line, type, slot->attach);
    }
}

// Takes the same fields as the attach keyword but files the entry in the slot's other list.
void car_part_keyword_compatible(char* line, void* context) {
    PartType* type = part_of(context);
    if (PartSlot* slot = open_slot(type)) {
        add_entry(line, type, slot->compatible);
    }
}

void car_part_keyword_slotdmgmode(char* line, void* context) {
    PartSlot* slot = open_slot(part_of(context));
    if (slot == nullptr) {
        return;
    }
    // A line without a number gives mode 1, with which a mounted part takes over its parent's
    // damage mode.
    int mode = 1;
    sys_sscanf(sys_cfg_arguments(line), "%d", &mode);
    slot->damageMode = mode;
}

void car_part_keyword_slottype(char* line, void* context) {
    PartSlot* slot = open_slot(part_of(context));
    if (slot != nullptr) {
        // Scanned straight into the slot, so a line without a number leaves the type as it was.
        sys_sscanf(sys_cfg_arguments(line), "%d", &slot->slotType);
    }
}

void car_part_keyword_flap(char* line, void* context) {
    PartSlot* slot = open_slot(part_of(context));
    if (slot == nullptr) {
        return;
    }
    // Eleven numbers in order: pivot, first axis, second axis, then the two limits.
    float v[11] = {};
    sys_sscanf(sys_cfg_arguments(line), "%f %f %f %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2],
               &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]);
    // The new flap is built before the old one is deleted, so a failed allocation leaves the slot
    // with the flap it had.
    auto* flap = new (std::nothrow) SlotFlap;
    if (flap == nullptr) {
        return;
    }
    flap->pivot.set(v[0], v[1], v[2]);
    flap->axisA.set(v[3], v[4], v[5]);
    // The axes may be given at any length: 0 2 0 becomes 0 1 0.
    flap->axisA.normalize();
    flap->axisB.set(v[6], v[7], v[8]);
    flap->axisB.normalize();
    flap->limitA = v[9];
    flap->limitB = v[10];
    // The flap starts at its first limit.
    flap->current = flap->limitA;
    flap->state = 0;
    // A second "flap" line replaces the first.
    delete slot->flap;
    slot->flap = flap;
}
