/*
 * Measures a text in every font of a text render type and returns the widest result. The path runs
 * from the type's record to its mesh, then through the sections to their batches. Each step that
 * finds nothing loaded ends with 0.0.
 */
#include "render/rnd_text_width.h"

#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/d3d8/RenderDriver.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"

namespace {

// The loaded record's data when it is of the type; null otherwise.
ResourceData* loaded_data(ResourceRef& handle, std::uint32_t type) {
    // The type is compared before the data is handed out, because the callers cast the result with
    // static_cast on the strength of it.
    Resource* record = handle.getResource();
    if (record == nullptr || record->type != type || !record->isLoaded()) {
        return nullptr;
    }
    return record->getData(record->detail);
}

} // namespace

float rnd_text_width_pixels(ResourceRef& type, const char* text) {
    if (text == nullptr || rnd_driver == nullptr) {
        return 0.0f;
    }
    auto* typeData = static_cast<ObjectTypeData*>(loaded_data(type, UC_TROBJECT));
    if (typeData == nullptr || (typeData->flags & RES_OBJECT_TEXT) == 0) {
        return 0.0f;
    }
    auto* meshData = static_cast<MeshData*>(loaded_data(typeData->mesh, UC_MESH));
    Mesh* mesh = meshData != nullptr ? meshData->mesh : nullptr;
    if (mesh == nullptr) {
        return 0.0f;
    }
    float widest = 0.0f;
    for (std::uint32_t s = 0; s < mesh->sectionCount && mesh->sections[s] != nullptr; ++s) {
        MeshSection* section = mesh->sections[s];
        for (int b = 0; b < section->batchCount; ++b) {
            MeshBatch* batch = section->batches[b];
            if (rnd_batch_empty(batch)) {
                continue;
            }
            // The driver takes its font as a draw link, so the section's own link is filled from
            // this batch first. The link and the driver's font are left at the last batch
            // measured.
            rnd_fill_record(section->drawLink, batch, &section->state);
            rnd_driver->setFont(&section->drawLink);
            const float width = rnd_driver->textWidth(text, 1.0f);
            // Widths of 40, 52 and 47 give 52.
            widest = width > widest ? width : widest;
        }
    }
    return widest;
}
