// Taking a part off its parent: back to its home, or dropped into the world.
#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/Matrix4.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartSlot.h"
#include "vehicles/PartType.h"
#include "vehicles/part_body.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/world_body_of.h"

namespace {

// A loose part's check: a one-shot timer event 128 with this argument, due
// this long after it fell.
constexpr uint32_t kLooseCheckCode = WORLD_ONE_SHOT | 0x80u;
constexpr float kLooseCheckDelay = 10.0f;

// The body leaves its carrier. Back home it rests massless in the world's
// active tree; loose, a body with mass falls freely and a massless one stays
// where it is. A sleeping former root keeps the tree asleep.
void free_body(RigidBody* body, bool toHome) {
    // The root and its sleep state are read first, because after the detach the body no longer
    // leads to its former tree.
    RigidBody* formerRoot = body->attachmentRoot();
    bool wasAsleep = (formerRoot->flags & RB_ASLEEP) != 0;
    body->wake();
    phys_world->detachBody(body);
    BodyDefinition* definition = body->bodyDefinition();
    // A body without a definition is treated like a massless one and is not put into the active
    // tree.
    bool hasMass = definition != nullptr && !BodyDefinition::isMassless(definition);
    if (toHome) {
        if (hasMass) {
            // completeMount clears this flag and sets the dynamic one again when the part is next
            // joined to a carrier.
            definition->flags |= BD_MASSLESS;
            body->flags &= ~RB_DYNAMIC;
            phys_attach_body(body, phys_world->activeRoot);
        }
        body->sleep();
        // If the body was its own root it has just been put to sleep, so the call is left out for
        // it.
        if (wasAsleep && formerRoot != body) {
            formerRoot->sleep();
        }
        return;
    }
    if (hasMass) {
        body->flags |= RB_DYNAMIC;
        phys_attach_body(body, phys_world->activeRoot);
    } else {
        body->flags &= ~RB_DYNAMIC;
    }
    if (wasAsleep) {
        body->sleep();
        if (formerRoot != body) {
            formerRoot->sleep();
        }
    }
}

// "bone01" of a skinned part follows "bone00", skinOffset away.
void skin_follows(PartType* type, PartInstance* record) {
    ResourceRef& render = record->renders[0];
    if (type->skinned == 0 || render.getResource() == nullptr) {
        return;
    }
    ResourceRef attached;
    Matrix4 matrix = {};
    // If no matrix can be read for "bone00", "bone01" stays where it is.
    if (RenderRef::getBoneMatrix(render, RenderRef::getBoneId(render, "bone00"), &attached,
                                 &matrix) == 0) {
        return;
    }
    // The offset is in physics units and the matrix has ten units to one of them, so an offset of
    // 0.3 adds 3. It is added along the matrix's outer axes and not turned by the bone.
    matrix.m[3][0] += type->skinOffset.x * 10.0f;
    matrix.m[3][1] += type->skinOffset.y * 10.0f;
    matrix.m[3][2] += type->skinOffset.z * 10.0f;
    RenderRef::setBoneMatrix4x4(render, RenderRef::getBoneId(render, "bone01"), &attached, &matrix);
}

} // namespace

// Marks the joint for removal on both sides and returns the bolts that still hold it: 2 on the
// part's slot and 3 on the parent's give 5, and detach is left for later. With no bolts, or no
// parent at all, it detaches at once and returns 0.
int32_t PartType::beginRemoval(PartInstance* record) {
    int32_t total = 0;
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        SlotInstance& slot = record->slotInstances[i];
        if ((slot.flags & SLOT_HOLDS_PARENT) == 0 || slot.link.getResource() == nullptr) {
            continue;
        }
        slot.flags |= SLOT_REMOVAL_PENDING;
        PartSlot* declared = slotAt(i);
        total += declared != nullptr ? declared->boltCount : 0;
        PartType* parentType = nullptr;
        PartInstance* parent = car_part_record(slot.link, &parentType);
        SlotInstance* theirs =
            parent != nullptr ? parentType->findSlotInstance(parent, slot.otherSlot) : nullptr;
        if (theirs != nullptr) {
            theirs->flags |= SLOT_REMOVAL_PENDING;
            PartSlot* their = parentType->findSlot(slot.otherSlot);
            total += their != nullptr ? their->boltCount : 0;
        }
    }
    if (total != 0) {
        return total;
    }
    detach(record);
    return 0;
}

// Undoes the slots marked by beginRemoval, then settles where the part goes. A slot without the
// mark keeps its link.
void PartType::detach(PartInstance* record) {
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        SlotInstance& slot = record->slotInstances[i];
        if ((slot.flags & SLOT_REMOVAL_PENDING) == 0 || slot.link.getResource() == nullptr) {
            continue;
        }
        PartType* parentType = nullptr;
        PartInstance* parent = car_part_record(slot.link, &parentType);
        SlotInstance* theirs =
            parent != nullptr ? parentType->findSlotInstance(parent, slot.otherSlot) : nullptr;
        // The parent's side is found through this slot's link and otherSlot, so it has to be
        // cleared before those two are released below.
        if (theirs != nullptr) {
            theirs->flags &= ~(SLOT_HOLDS_CHILD | SLOT_REMOVAL_PENDING);
            theirs->link.release();
            theirs->otherSlot = 0;
            --parent->linkCount;
            // The car's hinge record of a flap slot lets go of the part.
            theirs->loosePart = nullptr;
        }
        slot.flags &= ~(SLOT_HOLDS_PARENT | SLOT_REMOVAL_PENDING);
        slot.link.release();
        slot.otherSlot = 0;
        --record->linkCount;
    }
    // Drops the mode that completeMount took from the slot or the parent.
    record->damageMode = 0;
    RigidBody* body = world_body_of(record->physics);
    if (record->home.getResource() != nullptr) {
        // The body leaves its carrier before the part is moved, so that the move below acts on a
        // free body.
        if (body != nullptr) {
            free_body(body, true);
        }
        // At home the part lies at the origin without rotation.
        Vector3 origin = {};
        Matrix3 identity;
        identity.setIdentity();
        PhysicsRef::setMatrix(record->physics, &origin, &identity);
        record->self.setParent(record->home);
        record->placement = PART_AT_HOME;
    } else {
        if (body != nullptr) {
            free_body(body, false);
        }
        // A dropped part moves up one level, from its current parent to that parent's parent, and
        // its render instances are hung on the part again.
        ResourceRef parent;
        record->self.getParent(&parent);
        ResourceRef grandParent;
        parent.getParent(&grandParent);
        record->self.setParent(grandParent);
        for (int32_t i = 0; i < renderCount && i < CAR_PART_RENDER_INSTANCE_COUNT; ++i) {
            record->renders[i].setParent(record->self);
        }
        // Its bound follows its bodies into the world tree it now lies in.
        record->self.updateBounds();
        record->placement = PART_LOOSE;
        // Due ten units of physics time from now: a part dropped at 42 is checked at 52.
        GameRef::addTimer(record->self, phys_world->time + kLooseCheckDelay, kLooseCheckCode,
                          PART_LOOSE_CHECK, nullptr);
    }
    // Runs after the body has been freed and placed, because it copies the present matrix of
    // "bone00".
    skin_follows(this, record);
    // The children take over the parent, placement and home set above, so this has to come before
    // the home is released.
    moveChildren(record);
    // The car reference is still set from the mount, so the part can be withdrawn from the car it
    // was announced to.
    if (record->car.getResource() != nullptr) {
        withdrawFromCar(record);
    }
    record->home.release();
}
