#include "render/MeshSection.h"

#include "tests/render/MeshTestSupport.h"

namespace {

TEST(MeshSection, BlendingFollowsTheMaterial) {
    static const struct {
        std::uint32_t flags;
        float opacity;
        int blended;
    } rows[] = {
        {RND_MATERIAL_TEXTURE_ALPHA, 1.0f, 1},
        {0, 0.5f, 1},
        {0, 0.99f, 0},
        {RND_MATERIAL_BLEND_CLASS_2, 0.5f, 0},
        {RND_MATERIAL_VERTEX_COLOUR, 0.5f, 0},
        {RND_MATERIAL_TEXTURE_ALPHA | RND_MATERIAL_VERTEX_COLOUR, 1.0f, 1},
    };
    for (const auto& row : rows) {
        MeshMaterial m = rnd_test_material();
        m.flags = row.flags;
        m.diffuse[3] = row.opacity;
        MeshSection* s = CMS_Init(nullptr, RND_SECTION_FLAGS, m, RND_VF_QUAD, RND_INDEX_16, 0);
        EXPECT_EQ(CMS_Isblended(s), row.blended) << row.flags << " " << row.opacity;
        CMS_Drop(s);
    }
}

TEST(MeshSection, NextsubsetWalksTheBuiltSubsetsBatchByBatch) {
    rnd_statistics.reset();
    MeshSection* s =
        CMS_Init(nullptr, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_QUAD, RND_INDEX_16, 10);
    for (std::uint32_t tag = 1; tag <= 4; ++tag) {
        CMS_Addsubset(s, 4, 3, tag);
    }
    MeshSubset* unbuilt = CMS_Addsubset(s, 0, 0, 9);
    CMS_Removesubset(unbuilt);
    int batch = 0;
    EXPECT_EQ(CMS_Nextsubset(s, &batch, nullptr), nullptr);
    CMS_Build(s, 0);
    ASSERT_EQ(s->batchCount, 2);
    std::vector<std::uint32_t> tags;
    std::vector<int> batches;
    batch = 0;
    for (MeshSubset* subset = CMS_Nextsubset(s, &batch, nullptr); subset != nullptr;
         subset = CMS_Nextsubset(s, &batch, subset)) {
        tags.push_back(subset->tag);
        batches.push_back(batch);
    }
    EXPECT_EQ(tags, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(batches, (std::vector<int>{0, 0, 1, 1}));
    CMS_Drop(s);
    rnd_test_wait_for_jobs();
    EXPECT_EQ(rnd_statistics.meshVertices.load(), 0u);
}

} // namespace
