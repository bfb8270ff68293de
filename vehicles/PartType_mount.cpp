// Finding a slot for a part, putting it there and joining it to the physics
// of the part it hangs on.
#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/sys_token.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartSlot.h"
#include "vehicles/PartType.h"
#include "vehicles/SlotAttachment.h"
#include "vehicles/part_body.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/world_body_of.h"

namespace {

// The slot pose a part is placed by: the bent pose when the slot record
// carries it, else the declared one.
void slot_pose(const PartSlot* slot, const SlotInstance* state, Vector3& position,
               Matrix3& rotation) {
    // With neither a bent pose nor a declared slot the result is the origin without rotation, so
    // computePose can combine poses without checking for missing slots.
    if (state != nullptr && (state->flags & SLOT_DAMAGED) != 0) {
        position = state->damagePosition;
        rotation = state->damageOrientation;
    } else if (slot != nullptr) {
        position = slot->position;
        rotation = slot->orientation;
    } else {
        position = Vector3{};
        rotation.setIdentity();
    }
}

// The target's answer to getInfo 47 for slotId into out.
void ask_attachment(ResourceRef& target, int32_t slotId, SlotAttachment& out) {
    // The slot id travels in the same struct that brings back the answer, so it is set before the
    // call. The token is dropped right after, because out is a caller's local and must not stay
    // reachable through it.
    out.slotId = slotId;
    int32_t token = sys_token_of(&out, TOKEN_SLOT_ATTACHMENT);
    world_game.getInfo(target, 47, token);
    sys_token_drop(&out);
}

// Ties "bone01" of a skinned part to the second body the target names for the slot, at the pose
// given in the answer. If the target names no second body, the bone keeps its present matrix.
void attach_skin(PartType* type, PartInstance* record, ResourceRef& target, int32_t targetSlot) {
    if (type->skinned == 0 || world_body_of(record->physics) == nullptr) {
        return;
    }
    SlotAttachment attachment;
    ask_attachment(target, targetSlot, attachment);
    if (attachment.second.getResource() != nullptr) {
        RenderRef::setBoneMatrix3x3(record->renders[0],
                                    RenderRef::getBoneId(record->renders[0], "bone01"),
                                    &attachment.second, &attachment.position, &attachment.rotation);
    }
}

// A body a mounted part's body is attached to: the slot's body, or its
// parent when it takes no mass from its own shape.
RigidBody* carrier_of(ResourceRef& parent, int32_t parentSlot) {
    SlotAttachment attachment;
    ask_attachment(parent, parentSlot, attachment);
    RigidBody* body = world_body_of(attachment.attachment);
    // Goes up one level at most. The world's active and sleeping roots are excluded, because they
    // gather separate bodies and are not something a part can be mounted on.
    if (body != nullptr && (body->flags & RB_MASSFROMSHAPE) == 0 && body->parent != nullptr &&
        body->parent != phys_world->activeRoot && body->parent != phys_world->sleepingRoot) {
        body = body->parent;
    }
    return body;
}

} // namespace

// A negative index or one past the end gives null, so callers can pass on an index without
// checking its range.
PartSlot* PartType::slotAt(int32_t index) const {
    T_ListNode* node = index >= 0 ? slots.first() : nullptr;
    for (int32_t i = 0; i < index && node != nullptr; ++i) {
        node = node->next();
    }
    return static_cast<PartSlot*>(node);
}

// The record's slot instances run in the same order as the type's slot list, so the position of a
// declared slot is also the index of its instance. Adding or reordering slots on one side alone
// would break this pairing.
SlotInstance* PartType::findSlotInstance(PartInstance* record, int32_t slotId) const {
    return record != nullptr ? record->slotAt(slotIndex(slotId)) : nullptr;
}

// Returns the position of the first slot with this id, or -1 when none has it.
int32_t PartType::slotIndex(int32_t slotId) const {
    int32_t index = 0;
    for (T_ListNode* node = slots.first(); node != nullptr; node = node->next(), ++index) {
        if (static_cast<PartSlot*>(node)->id == slotId) {
            return index;
        }
    }
    return -1;
}

// Climbs from the part towards the root: the part counts as locked when the slot by which it, or a
// part above it, hangs on its parent is locked.
int PartType::isLocked(PartInstance* record) {
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        SlotInstance& slot = record->slotInstances[i];
        if ((slot.flags & SLOT_HOLDS_PARENT) == 0) {
            continue;
        }
        // Both bits are needed; a slot that is disabled but not locked does not stop the climb.
        if ((slot.flags & (SLOT_DISABLED | SLOT_LOCKED)) == (SLOT_DISABLED | SLOT_LOCKED)) {
            return 1;
        }
        PartType* parentType = nullptr;
        PartInstance* parent = car_part_record(slot.link, &parentType);
        // The first parent that is itself a part decides the answer. A link to something else,
        // such as a car, has no part record and ends the climb there.
        if (parent != nullptr) {
            return parentType->isLocked(parent);
        }
    }
    return 0;
}

// Returns the id of the first fitting slot in declaration order, or 0 for none, which is why 0
// cannot serve as a real slot id. A locked part offers nothing, even if it has empty slots.
int32_t PartType::findFreeFittingSlot(PartInstance* record, ResourceRef& typeHandle,
                                      int32_t slotId) {
    if (record->slotInstanceCount == 0 || isLocked(record) != 0) {
        return 0;
    }
    int32_t index = 0;
    for (T_ListNode* node = slots.first(); node != nullptr; node = node->next(), ++index) {
        auto* slot = static_cast<PartSlot*>(node);
        SlotInstance* state = record->slotAt(index);
        // A slot is free when its link resolves to nothing and it is not disabled.
        if (state == nullptr || state->link.getResource() != nullptr ||
            (state->flags & SLOT_DISABLED) != 0) {
            continue;
        }
        if (slotsFit(typeRef, slot->id, typeHandle, slotId) != 0) {
            return slot->id;
        }
    }
    return 0;
}

// Three kinds of answer: -1 when the part is locked or held by a disabled slot, the id of a child
// that still hangs on it, or 0 when nothing is in the way. After the lock test the first match in
// slot order wins.
int32_t PartType::removability(PartInstance* record) {
    if (isLocked(record) != 0) {
        return -1;
    }
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        SlotInstance& slot = record->slotInstances[i];
        if ((slot.flags & SLOT_HOLDS_PARENT) != 0 && (slot.flags & SLOT_DISABLED) != 0) {
            return -1;
        }
        if ((slot.flags & SLOT_HOLDS_CHILD) != 0 && slot.link.getResource() != nullptr) {
            return static_cast<int32_t>(slot.link.id());
        }
    }
    return 0;
}

// Children are reached through the slots that hold them; the walk is
// bounded by the tree, which a refused mount keeps free of cycles.
int PartType::isOwnTree(PartInstance* record, ResourceRef& target) {
    // The part itself counts as part of its tree, so it cannot be offered to itself either.
    if (target.id() == static_cast<uint32_t>(record->objectId)) {
        return 1;
    }
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        PartType* childType = nullptr;
        PartInstance* child = car_slot_child(record->slotInstances[i], &childType);
        if (child != nullptr && childType->isOwnTree(child, target) != 0) {
            return 1;
        }
    }
    return 0;
}

// Returns the part's own slot id and puts the matching slot of the target into targetSlot. On 0
// targetSlot is left untouched.
int32_t PartType::offerSlots(PartInstance* record, ResourceRef& target, int32_t* targetSlot) {
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        // A part that hangs on a parent, or is on its way there, is not
        // offered to a second one.
        if ((record->slotInstances[i].flags & (SLOT_HOLDS_PARENT | SLOT_MOUNT_PENDING)) != 0) {
            return 0;
        }
    }
    // Mounting a part on itself or on one of its descendants would close a loop, and the recursive
    // walks over parents and children would then not end.
    if (target.getResource() == nullptr || isOwnTree(record, target) != 0 ||
        world_game.getInfo(target, 39, 0) <= 0) {
        return 0;
    }
    int32_t index = 0;
    auto ownType = static_cast<int32_t>(typeRef.id());
    for (T_ListNode* node = slots.first(); node != nullptr; node = node->next(), ++index) {
        auto* slot = static_cast<PartSlot*>(node);
        SlotInstance* state = record->slotAt(index);
        if (state == nullptr || state->link.getResource() != nullptr) {
            continue;
        }
        // The target is asked about this part's type and slot; a nonzero answer is the id of its
        // own slot that takes them. The first of the part's free slots to get one is used.
        int32_t answer = car_part_ask_pair(target, 40, ownType, slot->id);
        if (answer != 0) {
            *targetSlot = answer;
            return slot->id;
        }
    }
    return 0;
}

// Tries the given target first, then the part's home, and last what the home lists if it is a car.
// When the mount is found away from the given target, target is changed to the object found; on
// failure it keeps its value.
int32_t PartType::findMount(PartInstance* record, ResourceRef& target, int32_t* targetSlot) {
    if (target.getResource() != nullptr) {
        int32_t own = offerSlots(record, target, targetSlot);
        if (own != 0) {
            return own;
        }
    }
    if (record->home.getResource() == nullptr) {
        return 0;
    }
    int32_t kind = world_game.getInfo(record->home, 7, 0);
    if (kind != CAR_KIND_CAR && kind != CAR_KIND_PART) {
        return 0;
    }
    int32_t own = offerSlots(record, record->home, targetSlot);
    if (own != 0) {
        target.assign(record->home);
        return own;
    }
    if (kind != CAR_KIND_CAR) {
        return 0;
    }
    // The walker is the cursor of the listing: it starts empty and is handed to the home on each
    // round. The loop ends on a mount or on the answer 0, so the home has to move on from whatever
    // the walker names.
    ResourceRef walker;
    for (;;) {
        int32_t token = sys_token_of(&walker, TOKEN_RESOURCE);
        int32_t next = world_game.getInfo(record->home, 49, token);
        sys_token_drop(&walker);
        if (next == 0) {
            return 0;
        }
        // The answer is the authority on the next object; the walker is set by hand when the call
        // has not already left it there.
        if (walker.id() != static_cast<uint32_t>(next)) {
            walker.set(static_cast<uint32_t>(next));
        }
        own = offerSlots(record, walker, targetSlot);
        if (own != 0) {
            target.assign(walker);
            return own;
        }
    }
}

// Finds the pose at which the part's own slot coincides with the target's slot, and returns the
// bolts declared on both. Without rotation, a target body at (10, 0, 0), its slot at (1, 0, 0) and
// an own slot at (0, 2, 0) put the part at (11, -2, 0).
int32_t PartType::computePose(PartInstance* record, int32_t ownSlot, ResourceRef& target,
                              int32_t targetSlot, Vector3& position, Matrix3& rotation) {
    SlotAttachment attachment;
    ask_attachment(target, targetSlot, attachment);
    RigidBody* body = world_body_of(attachment.attachment);
    Vector3 bodyPosition = {};
    Matrix3 bodyRotation;
    bodyRotation.setIdentity();
    // Without a body the target's slot pose is used as if it were already in world space.
    if (body != nullptr) {
        bodyPosition = body->state().position;
        bodyRotation = body->rotation();
    }
    PartType* targetType = nullptr;
    PartInstance* targetRecord = car_part_record(target, &targetType);
    // When the target has no part type, both lookups stay null and slot_pose gives the origin, so
    // the part is placed at the attachment body itself.
    PartSlot* theirs = targetType != nullptr ? targetType->findSlot(targetSlot) : nullptr;
    SlotInstance* theirState =
        targetType != nullptr ? targetType->findSlotInstance(targetRecord, targetSlot) : nullptr;
    Vector3 targetPosition;
    Matrix3 targetRotation;
    slot_pose(theirs, theirState, targetPosition, targetRotation);
    Vector3 slotPosition;
    slotPosition.setRotated(bodyRotation, targetPosition);
    slotPosition.add(bodyPosition);
    Matrix3 slotRotation;
    slotRotation.setProduct(bodyRotation, targetRotation);

    PartSlot* mine = findSlot(ownSlot);
    Vector3 ownPosition;
    Matrix3 ownRotation;
    slot_pose(mine, findSlotInstance(record, ownSlot), ownPosition, ownRotation);
    Matrix3 back;
    // The transpose of a rotation is its inverse: it takes out the turn of the own slot before the
    // target slot's turn is applied.
    back.setTranspose(ownRotation);
    rotation.setProduct(slotRotation, back);
    Vector3 offset;
    // The own slot's offset is turned by the final rotation, so the rotation has to be ready
    // before the position.
    offset.setRotated(rotation, ownPosition);
    position = slotPosition;
    position.addScaled(offset, -1.0f);
    return (mine != nullptr ? mine->boltCount : 0) + (theirs != nullptr ? theirs->boltCount : 0);
}

// Puts the part in place and marks the mount as pending on both sides. With bolts to fasten, say 2
// on its slot and 3 on the target's, it returns 5 and the joint waits for completeMount; with none
// it completes the mount here and returns 0.
int32_t PartType::placeOnSlot(PartInstance* record, int32_t ownSlot, ResourceRef& target,
                              int32_t targetSlot) {
    if (record->home.getResource() != nullptr) {
        record->self.setParent(record->home);
        for (int32_t i = 0; i < renderCount && i < CAR_PART_RENDER_INSTANCE_COUNT; ++i) {
            record->renders[i].setParent(record->self);
        }
    }
    record->placement = PART_ON_SLOT;
    Vector3 position;
    Matrix3 rotation;
    int32_t bolts = computePose(record, ownSlot, target, targetSlot, position, rotation);
    // The main physics object is moved if it has a body, otherwise the plain one.
    PhysicsRef::setMatrix(world_body_of(record->mainPhysics) != nullptr ? record->mainPhysics
                                                                        : record->physics,
                          &position, &rotation);
    // Both sides store the other's reference and slot id. completeMount and detach find the
    // opposite slot through these two fields, so they have to be written together.
    if (SlotInstance* own = findSlotInstance(record, ownSlot)) {
        own->flags |= SLOT_MOUNT_PENDING;
        own->link.assign(target);
        own->otherSlot = targetSlot;
    }
    PartType* targetType = nullptr;
    PartInstance* targetRecord = car_part_record(target, &targetType);
    if (SlotInstance* theirs = targetType != nullptr
                                   ? targetType->findSlotInstance(targetRecord, targetSlot)
                                   : nullptr) {
        theirs->flags |= SLOT_MOUNT_PENDING;
        theirs->link.assign(record->self);
        theirs->otherSlot = ownSlot;
    }
    attach_skin(this, record, target, targetSlot);
    if (bolts != 0) {
        return bolts;
    }
    completeMount(record);
    return 0;
}

// Turns pending slots into held ones, joins the body to the parent's and tells the car. The parent
// is the first pending link that resolves; it decides the carrier body and the car.
void PartType::completeMount(PartInstance* record) {
    ResourceRef parent;
    int32_t parentSlot = 0;
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        SlotInstance& slot = record->slotInstances[i];
        if ((slot.flags & SLOT_MOUNT_PENDING) == 0 || slot.link.getResource() == nullptr) {
            continue;
        }
        slot.flags = (slot.flags & ~SLOT_MOUNT_PENDING) | SLOT_HOLDS_PARENT;
        // linkCount goes up on the part and on its parent; detach takes both down again.
        ++record->linkCount;
        PartType* otherType = nullptr;
        PartInstance* other = car_part_record(slot.link, &otherType);
        if (other != nullptr) {
            if (SlotInstance* theirs = otherType->findSlotInstance(other, slot.otherSlot)) {
                theirs->flags = (theirs->flags & ~SLOT_MOUNT_PENDING) | SLOT_HOLDS_CHILD;
            }
            ++other->linkCount;
            PartSlot* declared = otherType->findSlot(slot.otherSlot);
            // Damage mode 1 means that the parent's mode is taken over, and it is also assumed for
            // an undeclared slot. With a parent in mode 2, slot mode 1 gives the part 2 and slot
            // mode 3 gives it 3.
            int32_t mode = declared != nullptr ? declared->damageMode : 1;
            record->damageMode = mode == 1 ? other->damageMode : mode;
        }
        if (parent.getResource() == nullptr) {
            parent.assign(slot.link);
            parentSlot = slot.otherSlot;
        }
    }
    RigidBody* body = world_body_of(record->physics);
    RigidBody* carrier = parent.getResource() != nullptr && body != nullptr
                             ? carrier_of(parent, parentSlot)
                             : nullptr;
    if (carrier != nullptr && carrier != body) {
        RigidBody* targetRoot = carrier->attachmentRoot();
        // Read before the wake calls below, since they change the flag and the tree is to end up
        // as it was found.
        bool wasAsleep = (targetRoot->flags & RB_ASLEEP) != 0;
        // A part at home rests massless, so its mass has to be switched back on before the
        // compound mass is worked out.
        if (BodyDefinition* definition = body->bodyDefinition()) {
            definition->flags &= ~BD_MASSLESS;
        }
        body->flags |= RB_DYNAMIC;
        // Both trees are woken before the body changes hands, then the body leaves its old tree,
        // joins the carrier, and the carrier's compound mass is updated with it included.
        if ((body->attachmentRoot()->flags & RB_ASLEEP) != 0) {
            body->attachmentRoot()->wake();
        }
        if (wasAsleep) {
            targetRoot->wake();
        }
        phys_world->detachBody(body);
        phys_attach_body(body, carrier);
        phys_world->updateCompoundMass(carrier);
        if (wasAsleep) {
            carrier->attachmentRoot()->sleep();
        }
    }
    // Has to run before the home is released, because the children are handed record->home on the
    // way down.
    moveChildren(record);
    if (parent.getResource() != nullptr) {
        // The parent fills in record->car through the token; an empty answer means there is no car
        // to announce the part to.
        int32_t token = sys_token_of(&record->car, TOKEN_RESOURCE);
        world_game.getInfo(parent, 43, token);
        sys_token_drop(&record->car);
        if (record->car.getResource() != nullptr) {
            announceToCar(record);
        }
    }
    // Whether home is set tells detach if the part goes back there or drops into the world, so a
    // finished mount must not leave an old one behind.
    record->home.release();
}

// Recomputes the part's pose from the slot it hangs on, after that parent has moved or changed.
void PartType::reseat(PartInstance* record) {
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        SlotInstance& slot = record->slotInstances[i];
        if ((slot.flags & SLOT_HOLDS_PARENT) == 0 || slot.link.getResource() == nullptr) {
            continue;
        }
        PartSlot* declared = slotAt(i);
        int32_t own = declared != nullptr ? declared->id : 0;
        Vector3 position;
        Matrix3 rotation;
        computePose(record, own, slot.link, slot.otherSlot, position, rotation);
        RigidBody* body = world_body_of(record->physics);
        // The carrier is noted before the detach and joined again after the move, so the body is
        // moved while free and the compound mass is worked out for its new place.
        RigidBody* carrier =
            body != nullptr && body->attachment != nullptr ? body->parent : nullptr;
        if (carrier != nullptr) {
            phys_world->detachBody(body);
        }
        PhysicsRef::setMatrix(record->mainPhysics, &position, &rotation);
        if (carrier != nullptr) {
            phys_attach_body(body, carrier);
            phys_world->updateCompoundMass(carrier);
        }
        attach_skin(this, record, slot.link, slot.otherSlot);
    }
}

// Carries a part's move down its tree. Each child is reseated before its own children, since their
// poses are computed from its body.
void PartType::moveChildren(PartInstance* record) {
    ResourceRef parent;
    record->self.getParent(&parent);
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        PartType* childType = nullptr;
        PartInstance* child = car_slot_child(record->slotInstances[i], &childType);
        if (child == nullptr) {
            continue;
        }
        childType->reseat(child);
        // The home is lent to the child so that the recursion can pass it further down, and is
        // released once its subtree is done.
        child->home.assign(record->home);
        // A child gets the same parent reference as this part, not the part itself; the mount
        // hierarchy lives in the slots.
        child->self.setParent(parent);
        child->placement = record->placement;
        childType->moveChildren(child);
        child->home.release();
    }
}
