#pragma once

// The sections' vertex and index counts of a mesh record, loaded (and its
// pending subsets built) for the call; empty when it has no mesh.

#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "resources/MeshResource.h"
#include "resources/ResourceRef.h"

#include <vector>

inline std::vector<int> rnd_test_mesh_counts(Resource* record) {
    auto* data = static_cast<MeshData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    std::vector<int> out;
    if (data == nullptr || data->mesh == nullptr) {
        return out;
    }
    data->build();
    for (std::uint32_t n = 0; n < data->mesh->sectionCount; ++n) {
        CMS_Count(data->mesh->sections[n]);
        out.push_back(data->mesh->sections[n]->totalVertices);
        out.push_back(data->mesh->sections[n]->totalIndices);
    }
    return out;
}
