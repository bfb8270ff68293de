/*
 * Checks whole meshes: building, releasing, removing sections and duplicating, with the global
 * counters and the device log as evidence. Vertex counts fall as soon as a section goes, but its
 * buffers are freed later by a job, so the tests wait for the worker before they expect buffer
 * counts to drop. The fixture resets the counters before each test.
 */
#include "render/Mesh.h"

#include "render/MeshBatch.h"
#include "tests/platform/JobFixtures.h"
#include "tests/render/MeshTestSupport.h"

#include <thread>

namespace {

// A mesh of two built sections, one of two batches.
Mesh* two_sections() {
    // The first section's limit of 1024 cannot hold 600 + 500 = 1100 vertices in one batch, so it
    // is split in two. With the 3 vertices of the second section the mesh has 1103.
    Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_QUAD, RND_INDEX_16);
    MeshSection* a = CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_QUAD,
                                   RND_INDEX_16, 1024, 1);
    MeshSection* b = CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_QUAD,
                                   RND_INDEX_16, 0, 1);
    rnd_test_subset(a, 600, 3);
    rnd_test_subset(a, 500, 3);
    rnd_test_subset(b, 3, 3);
    EXPECT_EQ(CM_Countdirty(mesh), 2);
    CM_Build(mesh);
    EXPECT_EQ(CM_Countdirty(mesh), 0);
    return mesh;
}

// Releasing a mesh or its only section leaves the buffers to the job
// worker: while the worker is held nothing is released; once it has run,
// every buffer and vertex counter is back at 0.
TEST_F(MeshRecordTest, ReleasesLeaveTheBuffersToAJob) {
    static const struct {
        const char* what;
        bool removeOnly;
    } rows[] = {{"CM_Release", false}, {"CM_Removesection of the only section", true}};
    for (const auto& row : rows) {
        Mesh* mesh =
            row.removeOnly ? CM_Init(RND_SECTION_FLAGS, RND_VF_QUAD, RND_INDEX_16) : two_sections();
        if (row.removeOnly) {
            MeshSection* only = CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(),
                                              RND_VF_QUAD, RND_INDEX_16, 0, 0);
            rnd_test_subset(only, 4, 6);
            CM_Build(mesh);
        }
        EXPECT_GT(rnd_statistics.vertexBuffers.load(), 0u) << row.what;
        BlockingJob hold;
        Job::submit(&hold);
        // Waiting for the start makes sure the worker is inside this job, so that a release queued
        // next cannot run yet.
        while (!hold.started) {
            std::this_thread::yield();
        }
        // Cleared after the build, so any buffer lines found later come from the release.
        d3d_record_log_clear();
        if (row.removeOnly) {
            CM_Removesection(mesh, mesh->sections[0]);
        } else {
            CM_Release(mesh);
        }
        EXPECT_EQ(mesh->sectionCount, 0u) << row.what;
        EXPECT_EQ(rnd_statistics.meshVertices.load(), 0u) << row.what;
        EXPECT_TRUE(rnd_test_log_lines("VertexBuffer#").empty()) << row.what;
        EXPECT_GT(rnd_statistics.vertexBuffers.load(), 0u) << row.what;
        hold.gate.open();
        // This wait also covers the blocking job, which lives on the stack of this round and must
        // have finished before the round ends.
        rnd_test_wait_for_jobs();
        EXPECT_FALSE(rnd_test_log_lines("VertexBuffer#").empty()) << row.what;
        EXPECT_FALSE(rnd_test_log_lines("IndexBuffer#").empty()) << row.what;
        EXPECT_EQ(rnd_statistics.vertexBuffers.load(), 0u) << row.what;
        EXPECT_EQ(rnd_statistics.vertexBufferBytes.load(), 0u) << row.what;
        EXPECT_EQ(rnd_statistics.indexBuffers.load(), 0u) << row.what;
        EXPECT_EQ(rnd_statistics.indexBufferBytes.load(), 0u) << row.what;
        delete mesh;
    }
}

TEST_F(MeshRecordTest, RemovingOneOfTwoSectionsKeepsTheOther) {
    Mesh* mesh = two_sections();
    MeshSection* first = mesh->sections[0];
    MeshSection* second = mesh->sections[1];
    // A section that is not in the mesh, to show that removing it changes nothing.
    MeshSection stranger;
    CM_Removesection(mesh, &stranger);
    EXPECT_EQ(mesh->sectionCount, 2u);
    CM_Removesection(mesh, first);
    ASSERT_EQ(mesh->sectionCount, 1u);
    // The remaining section moves down to index 0, so indices held across a removal are no longer
    // valid.
    EXPECT_EQ(mesh->sections[0], second);
    rnd_test_wait_for_jobs();
    EXPECT_EQ(rnd_statistics.vertexBuffers.load(), 1u);
    EXPECT_EQ(rnd_statistics.meshVertices.load(), 3u);
    // Deleting the mesh queues its buffers too, hence the second wait before the count is read.
    delete mesh;
    rnd_test_wait_for_jobs();
    EXPECT_EQ(rnd_statistics.vertexBuffers.load(), 0u);
}

TEST_F(MeshRecordTest, DuplicateCopiesEverySectionAndCheckedAddsRefuseOtherFormats) {
    Mesh* mesh = two_sections();
    EXPECT_EQ(CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_PLAIN,
                            RND_INDEX_16, 0, 1),
              nullptr);
    EXPECT_EQ(mesh->sectionCount, 2u);
    Mesh* copy = CM_Duplicate(mesh);
    ASSERT_EQ(copy->sectionCount, 2u);
    EXPECT_EQ(copy->sections[0]->limit, 1024);
    // The copy starts with both sections unbuilt even though the source was built, and needs its
    // own build before its subsets can be walked.
    EXPECT_EQ(CM_Countdirty(copy), 2);
    CM_Build(copy);
    EXPECT_EQ(copy->sections[0]->batchCount, 2);
    int batch = 0;
    MeshSubset* last = nullptr;
    // The walk ends on the second batch's subset, the one with 500 vertices.
    for (MeshSubset* s = CMS_Nextsubset(copy->sections[0], &batch, nullptr); s != nullptr;
         s = CMS_Nextsubset(copy->sections[0], &batch, s)) {
        last = s;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->vertexCount, 500);
    // The helper put vertex n at x = n, so reading 499 shows that this seek loads the last of the
    // 500 vertices into the section's current vertex.
    ASSERT_EQ(CMS_Seekvertex(last, 1, 1), 1);
    EXPECT_EQ(copy->sections[0]->current.position[0], 499.0f);
    // The copy counts its own vertices, giving 2206 in all, and this holds only while both meshes
    // exist.
    EXPECT_EQ(rnd_statistics.meshVertices.load(), 2u * 1103u);
    delete copy;
    delete mesh;
}

} // namespace
