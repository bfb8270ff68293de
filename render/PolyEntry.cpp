/*
 * Keeps track of the subsets one game instance put into meshes and takes them out again.
 * allocSlots sizes the slot array, setSlot fills it, and freeSlots empties it, both before a new
 * sizing and from the destructor. A removal first resolves the slot's mesh handle again and
 * confirms that the subset is still linked in the section the slot names.
 */
#include "render/PolyEntry.h"

#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/rnd_walk.h"
#include "resources/GameInstanceData.h"
#include "resources/MeshResource.h"
#include "resources/res_types.h"

namespace {

// Whether the subset still sits in the section the slot names: a mesh that
// was dropped and read again holds other sections, and its old subsets are
// gone with them.
bool still_there(const PolySlot& slot, MeshData* data) {
    Mesh* mesh = data->mesh;
    if (mesh == nullptr || slot.section >= mesh->sectionCount) {
        return false;
    }
    MeshSection* section = mesh->sections[slot.section];
    if (section == nullptr || slot.subset->owner != section) {
        return false;
    }
    // A subset sits either in the section's pending list or in the list of one of its batches, so
    // both are searched, comparing addresses.
    for (T_ListNode* node = section->pending.first(); node != nullptr; node = node->next()) {
        if (node == slot.subset) {
            return true;
        }
    }
    for (int b = 0; b < section->batchCount; ++b) {
        for (T_ListNode* node = section->batches[b]->subsets.first(); node != nullptr;
             node = node->next()) {
            if (node == slot.subset) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

PolyEntry::PolyEntry(const ResourceRef& gameInstance, const ResourceRef& gameType,
                     CameraView* view) {
    (void)view;
    instance.assign(gameInstance);
    type.assign(gameType);
}

PolyEntry::~PolyEntry() {
    freeSlots();
    instance.release();
    type.release();
}

bool PolyEntry::isKept() {
    // A handle that no longer resolves counts as not kept, just like a missing flag.
    Resource* record = instance.getResource();
    return record != nullptr && (record->flags & RIF_READY) != 0;
}

void PolyEntry::freeSlots() {
    MeshData* rebuilt = nullptr;
    for (std::uint32_t i = 0; i < slotCount; ++i) {
        PolySlot& slot = slots[i];
        if (slot.subset != nullptr) {
            // Through the handle: the mesh may have gone since the subset was added.
            MeshData* data = rnd_loaded_mesh(slot.mesh);
            slot.meshData = data;
            if (data != nullptr && still_there(slot, data)) {
                CMS_Removesubset(slot.subset);
                // Neighbouring slots on one mesh share a single build: for meshes A, A, B, A is
                // built when B's first subset goes, and B after the loop. The order A, B, A builds
                // A twice.
                if (data != rebuilt) {
                    if (rebuilt != nullptr) {
                        rebuilt->build();
                    }
                    rebuilt = data;
                }
            }
        }
        slot.mesh.release();
    }
    if (rebuilt != nullptr) {
        rebuilt->build();
    }
    delete[] slots;
    slots = nullptr;
    slotCount = 0;
}

void PolyEntry::allocSlots(const GameInstanceData* data) {
    freeSlots();
    // Null data or no polygons leaves a count of 0, so setSlot then ignores every index.
    slotCount = data != nullptr ? data->polygonCount : 0;
    slots = slotCount > 0 ? new PolySlot[slotCount] : nullptr;
}

void PolyEntry::setSlot(std::uint32_t i, const ResourceRef& meshHandle, std::uint32_t section,
                        MeshSubset* subset) {
    if (i >= slotCount) {
        return;
    }
    slots[i].mesh.assign(meshHandle);
    slots[i].section = section;
    slots[i].subset = subset;
}
