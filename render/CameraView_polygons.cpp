/*
 * Turns the polygon records of a game instance into subsets of the world mesh. createPolyEntry
 * goes from the instance's owner to its render instance, object type and loaded mesh through the
 * handles worldInstance, worldType and worldMesh. It then allocates slots, which buildPolygons
 * needs in place before it fills them, and builds the mesh once after all subsets are added.
 * deletePolyEntry unloads the holder and deletes the entry.
 */
#include "render/CameraView.h"

#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/PolyEntry.h"
#include "render/rnd_poly_records.h"
#include "render/rnd_walk.h"
#include "resources/GameInstanceData.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/res_types.h"

namespace {

// Texture sets a polygon vertex carries.
constexpr int kPolygonSets = 3;

} // namespace

void CameraView::createPolyEntry(Resource* holder, GameInstanceData* data) {
    ResourceRef holderHandle;
    holderHandle.bind(holder);
    auto* entry = new PolyEntry(holderHandle, data->gameType, this);
    // The entry joins the list before the mesh is looked up, so each early return below leaves an
    // entry without slots and a holder whose flags stay as createEntries cleared them.
    polyEntries.append(entry);
    // The world mesh of the instance's owner: its render instance's object
    // type's mesh, whose materials the polygons share.
    if (!rnd_ask_world_instance(data->owner, &worldInstance)) {
        return;
    }
    Resource* instanceRecord = worldInstance.getResource();
    if (instanceRecord == nullptr || instanceRecord->type != UC_IRENDER) {
        return;
    }
    auto* instanceData =
        static_cast<RenderInstanceData*>(worldInstance.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f));
    if (instanceData == nullptr) {
        return;
    }
    worldType.assign(instanceData->renderType);
    ObjectTypeData* typeData = res_acquire_object_type(worldType, 0, 10.0f);
    if (typeData == nullptr) {
        return;
    }
    worldMesh.assign(typeData->mesh);
    MeshData* meshData = rnd_loaded_mesh(worldMesh);
    if (meshData == nullptr || meshData->mesh == nullptr || meshData->mesh->sectionCount == 0) {
        return;
    }
    holder->flags |= RIF_INFRUSTUM | RIF_READY;
    entry->allocSlots(data);
    buildPolygons(entry, data, worldMesh, meshData);
    meshData->build();
}

void CameraView::buildPolygons(PolyEntry* entry, const GameInstanceData* data,
                               const ResourceRef& mesh, MeshData* meshData) {
    Mesh* target = meshData->mesh;
    const std::uint32_t tag = entry->instance.id();
    std::uint32_t offset = 0;
    PolyRecord record;
    // i counts records, not subsets, so a record left out still uses up its slot number: if the
    // second of three is skipped, slots 0 and 2 are set. offset carries the read position from
    // record to record.
    for (std::uint32_t i = 0;
         i < data->polygonCount && rnd_next_poly_record(data, &offset, &record); ++i) {
        // Past 65536 vertices no 16-bit index reaches them and no batch holds
        // the subset: such a record is left out.
        if (record.vertexCount == 0 || record.triangleCount == 0 ||
            record.vertexCount > static_cast<std::uint32_t>(RND_BATCH_MOST_VERTICES) ||
            record.section >= target->sectionCount || target->sections[record.section] == nullptr) {
            continue;
        }
        MeshSection* section = target->sections[record.section];
        // Each triangle takes three indices, so 4 triangles ask for 12. tag is the holder's id and
        // is the same for all subsets of this entry.
        MeshSubset* subset = CMS_Addsubset(section, static_cast<int>(record.vertexCount),
                                           static_cast<int>(record.triangleCount * 3), tag);
        if (subset == nullptr) {
            continue;
        }
        rnd_write_poly_record(subset, record, kPolygonSets, 0, 0, 0);
        entry->setSlot(i, mesh, record.section, subset);
    }
}

void CameraView::deletePolyEntry(PolyEntry* entry) {
    entry->clearMarks();
    if (Resource* holder = entry->instance.getResource()) {
        holder->requestDetail(0.0f);
        holder->unload(0);
    }
    delete entry;
}
