/*
 * Checks how a mesh section turns a vertex format into a byte layout and how its subsets are
 * packed into batches. Subsets are added to a section first; CMS_Build then gives them a batch, a
 * place in its vertex and index buffers, and triangle centres. The tests read the outcome from the
 * section, its batches and the subsets themselves. The last test also compares global renderer
 * counters and recorded device calls, and it alone runs on a fixture.
 */
#include "host/d3d8/d3d8_draw_types.h"
#include "render/MeshBatch.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/VertexBuffer.h"
#include "tests/render/MeshTestSupport.h"

#include <memory>

namespace {

// Deletes the mesh at the end of a test or loop pass, also when a fatal assertion returns early.
// Indices are fixed at 16 bits here, so a batch can address vertices 0 to 65535 at most.
struct MeshOwner {
    Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_SKINNED, RND_INDEX_16);
    ~MeshOwner() { delete mesh; }
    MeshSection* add(std::uint32_t format, int limit) {
        return CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(), format, RND_INDEX_16,
                             limit, 0);
    }
};

// A stride is the sum of the packed fields: RND_VF_MESH has 12 bytes of position, 12 of normal, 4
// + 4 of colours and three 8-byte texture sets, 56 in all. The skinned format adds two 4-byte
// weights and reaches 64.
TEST(CMS_Build, FormatsGiveTheirStridesAndFvf) {
    static const struct {
        std::uint32_t format;
        int stride;
        std::uint32_t fvf;
    } rows[] = {
        {RND_VF_QUAD, 20, D3DFVF_XYZ | D3DFVF_TEX1},
        {RND_VF_PLAIN, 40,
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1},
        {RND_VF_MESH, 56,
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX3},
        {RND_VF_SKINNED, 64,
         D3DFVF_XYZB2 | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX3},
        // One 1-float set and one 4-float set.
        {0x000C0021, 12 + 4 + 16, D3DFVF_XYZ | D3DFVF_TEX2 | (3u << 16) | (2u << 18)},
    };
    // In an FVF each texture set has two size bits, starting at bit 16. Two floats are coded as 0,
    // so the named formats add nothing there; the last row needs 3 for its 1-float set and 2 for
    // its 4-float set.
    for (const auto& row : rows) {
        MeshSection section;
        rnd_section_layout(&section, row.format);
        EXPECT_EQ(section.stride, row.stride) << std::hex << row.format;
        EXPECT_EQ(section.fvf, row.fvf) << std::hex << row.format;
    }
    MeshSection skinned;
    rnd_section_layout(&skinned, RND_VF_SKINNED);
    // The weights sit between position and normal, which moves the normal from 12 to 20. The third
    // texture set starts at 40 + 2 * 8 = 56 and ends at the stride, 64.
    EXPECT_EQ(skinned.weightOffset[0], 12);
    EXPECT_EQ(skinned.weightOffset[1], 16);
    EXPECT_EQ(skinned.normalOffset, 20);
    EXPECT_EQ(skinned.diffuseOffset, 32);
    EXPECT_EQ(skinned.specularOffset, 36);
    EXPECT_EQ(skinned.textureOffset[2], 56);
}

// Batches of a section: with a limit a batch stays below it; a subset too
// large for the limit gets a batch of its own; without a limit a batch holds
// at most 65536 vertices and a larger subset stays unbuilt. No build loops.
TEST(CMS_Build, SubsetsGoIntoBatchesWithinTheLimits) {
    static const struct {
        const char* what;
        int limit;
        std::vector<int> subsets;
        // Order is kept and closed batches are not reopened: in the last row 10 and 20 stay apart
        // although they would fit together, because the oversized subset came between them.
        std::vector<int> batches; // vertices per batch
        int unbuilt;
    } rows[] = {
        {"600 + 500 reach 1024", 1024, {600, 500}, {600, 500}, 0},
        {"600 + 400 stay below 1024", 1024, {600, 400}, {1000}, 0},
        {"a subset of the limit alone", 1024, {100, 1024, 10}, {100, 1024, 10}, 0},
        {"a subset over the limit alone", 1024, {2000, 3000}, {2000, 3000}, 0},
        {"no limit: 65536 in one batch", 0, {40000, 25536}, {65536}, 0},
        {"no limit: one more closes it", 0, {40000, 25537}, {40000, 25537}, 0},
        {"no limit: many small ones", 0, {30000, 30000, 30000}, {60000, 30000}, 0},
        {"no limit: too large for 16 bits", 0, {10, 65537, 20}, {10, 20}, 1},
    };
    for (const auto& row : rows) {
        // A new mesh for each row, so no batch of an earlier row can take a subset.
        MeshOwner owner;
        MeshSection* section = owner.add(RND_VF_QUAD, row.limit);
        for (int count : row.subsets) {
            ASSERT_NE(CMS_Addsubset(section, count, 3, 0), nullptr) << row.what;
        }
        CMS_Build(section, 0);
        // Batches without vertices are skipped, so the comparison covers the filled ones in order
        // and not the raw batchCount.
        std::vector<int> filled;
        for (int n = 0; n < section->batchCount; ++n) {
            if (section->batches[n]->countedVertices > 0) {
                filled.push_back(section->batches[n]->countedVertices);
                EXPECT_EQ(section->batches[n]->builtVertices, section->batches[n]->countedVertices)
                    << row.what;
            }
        }
        EXPECT_EQ(filled, row.batches) << row.what;
        int pending = 0;
        for (T_ListNode* node = section->pending.first(); node != nullptr; node = node->next()) {
            ++pending;
        }
        EXPECT_EQ(pending, row.unbuilt) << row.what;
        // The flag is cleared even in the row that leaves a subset pending.
        EXPECT_EQ(section->needsBuild, 0) << row.what;
    }
}

TEST_F(MeshRecordTest, ABuildFillsTheBuffersIndicesAndCentres) {
    MeshOwner owner;
    MeshSection* section = owner.add(RND_VF_QUAD, 1024);
    MeshSubset* a = rnd_test_subset(section, 3, 3, 0);
    MeshSubset* b = rnd_test_subset(section, 4, 6, 10);
    CMS_Build(section, 0);
    ASSERT_EQ(section->batchCount, 1);
    MeshBatch* batch = section->batches[0];
    ASSERT_NE(batch->vertexBuffer, nullptr);
    ASSERT_NE(batch->indexBuffer, nullptr);
    // The vertex buffer is sized by the section's limit, not by the 7 vertices in use, while the
    // index buffer takes the exact sum 3 + 6.
    EXPECT_EQ(batch->vertexCapacity, 1024);
    EXPECT_EQ(batch->indexCapacity, 9);
    EXPECT_EQ(a->firstVertex, 0);
    EXPECT_EQ(b->firstVertex, 3);
    EXPECT_EQ(b->firstIndex, 3);
    // Indices are stored relative to the batch: b's own 0, 1, 2, 1, 2, 3 are raised by its
    // firstVertex, 3.
    const std::uint32_t copy[9] = {0, 1, 2, 3, 4, 5, 4, 5, 6};
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(batch->indexCopy[n], copy[n]) << n;
    }
    // The centre of b's first triangle: vertices 10, 11, 12 along x.
    EXPECT_FLOAT_EQ(batch->centres[3], 33.0f * 0.33333334f);
    // Centres take three floats per triangle, so b's first triangle, the second of the batch,
    // starts at element 3.
    EXPECT_FLOAT_EQ(batch->centres[4], 6.0f * 0.33333334f);
    EXPECT_EQ(rnd_statistics.vertexBuffers.load(), 1u);
    // Bytes follow capacity (1024 vertices of 20 bytes, 9 indices of 2), whereas meshVertices
    // counts the 3 + 4 vertices filled.
    EXPECT_EQ(rnd_statistics.vertexBufferBytes.load(), 1024u * 20u);
    EXPECT_EQ(rnd_statistics.indexBuffers.load(), 1u);
    EXPECT_EQ(rnd_statistics.indexBufferBytes.load(), 18u);
    EXPECT_EQ(rnd_statistics.meshVertices.load(), 7u);
    // The default material's bones ask for the skinned usage, which a
    // device of 3 blend matrices has cleared.
    auto created = rnd_test_log_lines("CreateVertexBuffer(");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], "CreateVertexBuffer(20480, 0, XYZ|TEX1, MANAGED)");

    // A second build without changes fills nothing; a change refills the
    // batch in its buffers.
    d3d_record_log_clear();
    CMS_Build(section, 0);
    EXPECT_TRUE(rnd_test_log_lines("VertexBuffer#").empty());
    // Without a, b moves down from vertex 3 to 0 and the vertex count drops from 7 to 4, with no
    // new vertex buffer created.
    CMS_Removesubset(a);
    CMS_Build(section, 0);
    EXPECT_EQ(b->firstVertex, 0);
    EXPECT_EQ(batch->builtVertices, 4);
    EXPECT_TRUE(rnd_test_log_lines("CreateVertexBuffer(").empty());
    EXPECT_EQ(rnd_statistics.meshVertices.load(), 4u);
}

} // namespace
