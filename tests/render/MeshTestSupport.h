#pragma once

// Helpers of the mesh tests: a plain material, subsets filled through the
// vertex cursor, and the wait for the job worker's buffer releases.

#include "platform/JobQueue.h"
#include "platform/sys_clock.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/rnd_statistics.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

// An opaque material with no textures and no bones of its own.
inline MeshMaterial rnd_test_material() {
    MeshMaterial m = {};
    m.headerSize = RND_MESH_MATERIAL_BYTES;
    m.diffuse[3] = 1.0f;
    m.specularStrength = 1.0f;
    m.baseTexture = m.keptIndex = m.glossTexture = m.reflectionTexture = m.secondTexture = -1;
    m.thirdTexture = m.lightMapTexture = m.index78 = -1;
    m.vertexSize = 44;
    m.bones[0] = m.bones[1] = m.bones[2] = -1;
    m.flags = RND_MATERIAL_VERTEX_COLOUR;
    return m;
}

// A subset of count vertices at (first + n, 2n, -n) with diffuse 0xFF000000 +
// n, and triangles (0, 1, 2), (1, 2, 3), ... as far as the indices go.
inline MeshSubset* rnd_test_subset(MeshSection* section, int count, int indices, int first = 0,
                                   std::uint32_t tag = 0) {
    MeshSubset* subset = CMS_Addsubset(section, count, indices, tag);
    if (subset == nullptr) {
        return nullptr;
    }
    if (CMS_Firstvertex(subset) != 0) {
        int n = 0;
        do {
            section->current.position[0] = static_cast<float>(first + n);
            section->current.position[1] = static_cast<float>(2 * n);
            section->current.position[2] = static_cast<float>(-n);
            section->current.diffuse = 0xFF000000u + static_cast<std::uint32_t>(n);
            ++n;
        } while (CMS_Nextvertex(subset) != 0);
    }
    if (CMS_Firstindex(subset) != 0) {
        int n = 0;
        do {
            section->currentIndex =
                static_cast<std::uint32_t>(count > 0 ? (n / 3 + n % 3) % count : 0);
            ++n;
        } while (CMS_Nextindex(subset) != 0);
    }
    return subset;
}

// Returns once the job worker has run everything queued so far.
inline void rnd_test_wait_for_jobs() {
    for (int n = 0; n < 5000 && JobQueue::busy(); ++n) {
        sys_sleep(1.0f);
    }
}

// A test on a record-backend device with the renderer's counters at 0.
class MeshRecordTest : public RndRecordDriverTest {
protected:
    void SetUp() override {
        rnd_statistics.reset();
        make();
    }
    void TearDown() override { rnd_test_wait_for_jobs(); }
};
