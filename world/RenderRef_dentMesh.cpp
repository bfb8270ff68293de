/*
 * Dents a mesh by moving vertices around an impact. The impact is first turned into parameters in
 * render units, then the target handle is resolved to a mesh, and each section's vertices are
 * passed through res_dent_vertex. A section is rebuilt once, after its subsets are done. The mesh
 * is changed in place, so whatever else uses the same mesh record sees the dent too.
 */
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceRef.h"
#include "resources/res_dent.h"
#include "resources/res_types.h"
#include "world/RenderRef.h"

namespace {

// Render units per metre.
constexpr float kRenderScale = 10.0f;

// A mesh record's mesh, loaded now; null for any other record.
Mesh* loaded_mesh(ResourceRef& handle) {
    Resource* record = handle.getResource();
    // The type test must come before the acquire, because the result is cast to MeshData.
    if (record == nullptr || record->type != UC_MESH) {
        return nullptr;
    }
    auto* data = static_cast<MeshData*>(handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    return data != nullptr ? data->mesh : nullptr;
}

// The mesh a dent changes: a mesh record's own, or the one of a render
// instance's object render type.
Mesh* dent_target_mesh(ResourceRef& target) {
    Resource* record = target.getResource();
    if (record == nullptr || record->type != UC_IRENDER) {
        return loaded_mesh(target);
    }
    RenderInstanceData* data = RenderRef::acquireData(target);
    ObjectTypeData* type = data != nullptr ? data->objectType(0.0f) : nullptr;
    return type != nullptr ? loaded_mesh(type->mesh) : nullptr;
}

void dent_section(MeshSection* section, const DentParams& params) {
    // A reference to the section's working vertex: CMS_Getvertex fills it, and changes must be in
    // it before CMS_Nextvertex moves on.
    MeshVertex& current = section->current;
    int batch = 0;
    for (MeshSubset* subset = CMS_Nextsubset(section, &batch, nullptr); subset != nullptr;
         subset = CMS_Nextsubset(section, &batch, subset)) {
        // The do loop needs a first vertex, so an empty subset skips it.
        if (CMS_Firstvertex(subset) != 0) {
            do {
                CMS_Getvertex(subset);
                Vector3 position = {current.position[0], current.position[1], current.position[2]};
                Vector3 normal = {current.normal[0], current.normal[1], current.normal[2]};
                // Position and normal are worked on as copies and written back only for a non-zero
                // result, so other vertices keep their values.
                if (res_dent_vertex(&position, &normal, params) != 0) {
                    current.position[0] = position.x;
                    current.position[1] = position.y;
                    current.position[2] = position.z;
                    current.normal[0] = normal.x;
                    current.normal[1] = normal.y;
                    current.normal[2] = normal.z;
                }
            } while (CMS_Nextvertex(subset) != 0);
        }
        CMS_Setdirty(subset);
    }
    CMS_Build(section, 1);
}

} // namespace

int RenderRef::dentMesh(ResourceRef& target, const Vector3& impact, float size,
                        const Vector3& direction, int mode) {
    DentParams params;
    // Done before the target is resolved, so a refused impact loads nothing.
    if (res_dent_params(impact, size, direction, mode, &params, kRenderScale) == 0) {
        return 0;
    }
    Mesh* mesh = dent_target_mesh(target);
    if (mesh == nullptr) {
        return 0;
    }
    for (std::uint32_t i = 0; i < mesh->sectionCount; ++i) {
        dent_section(mesh->sections[i], params);
    }
    // Tells that a mesh was found, not that a vertex moved.
    return 1;
}
