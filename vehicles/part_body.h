#pragma once

#include <cstdint>

class PartInstance;
class PartType;
class ResourceRef;
class SlotInstance;

// The kinds a game object answers to getInfo 7 with, as parts see them.
constexpr int32_t CAR_KIND_CAR = 5;
constexpr int32_t CAR_KIND_PART = 9;
constexpr int32_t CAR_KIND_INVENTORY = 11;

// Queues own for destruction when it is a private run-time copy (an id from
// the run-time base up that is not the type's shared); own is released
// either way.
void car_part_destroy_private(ResourceRef& own, ResourceRef& shared);

// The part record of the game object object designates and its type (into
// *type when given), when that object's native type is a part or car type;
// null otherwise. The object is acquired, its type is not loaded here.
PartInstance* car_part_record(ResourceRef& object, PartType** type);
// The part record of the child slot holds (SLOT_HOLDS_CHILD), with its type as
// car_part_record gives them; null when the slot holds none.
PartInstance* car_slot_child(SlotInstance& slot, PartType** type);
// A text query ("%d %d" of a type id and a slot id) put to object as
// getInfo code; the text travels as a TOKEN_TEXT token during the call.
int32_t car_part_ask_pair(ResourceRef& object, int code, int32_t typeId, int32_t slotId);
