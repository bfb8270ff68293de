#include "platform/Matrix4.h"
#include "tests/render/MeshTestSupport.h"

namespace {

// Positions move by the row-vector matrix (x' = x m00 + y m10 + z m20 + m30),
// normals by its upper 3 x 3 without renormalising; one copy per matrix.
TEST(CMS_Copytransformed, MovesPositionsAndNormalsOfEveryCopy) {
    Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_MESH, RND_INDEX_16);
    MeshSection* section = CM_Addsection(mesh, RND_SECTION_FLAGS, rnd_test_material(), RND_VF_MESH,
                                         RND_INDEX_16, 0, 0);
    MeshSubset* subset = CMS_Addsubset(section, 1, 3, 7);
    ASSERT_EQ(CMS_Firstvertex(subset), 1);
    section->current.position[0] = 1.0f;
    section->current.position[1] = 2.0f;
    section->current.position[2] = 3.0f;
    section->current.normal[0] = 1.0f;
    section->current.normal[1] = 0.0f;
    section->current.normal[2] = 0.0f;
    CMS_Nextvertex(subset);
    CMS_Build(section, 0);

    Matrix4 m[2] = {};
    // Row 0 is where x goes: x becomes 2x along y; y stays; z scales by 3.
    m[0].m[0][1] = 2.0f;
    m[0].m[1][1] = 1.0f;
    m[0].m[2][2] = 3.0f;
    m[0].m[3][0] = 10.0f;
    m[0].m[3][1] = 20.0f;
    m[0].m[3][2] = 30.0f;
    m[1].m[0][0] = m[1].m[1][1] = m[1].m[2][2] = m[1].m[3][3] = 1.0f;
    MeshSubset* made[2] = {};
    MeshSection* merged = CMS_Copytransformed(section, nullptr, 2, m, made);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->owner, mesh);
    EXPECT_EQ(mesh->sectionCount, 1u);
    ASSERT_NE(made[0], nullptr);
    ASSERT_NE(made[1], nullptr);
    EXPECT_EQ(made[0]->tag, 7u);
    EXPECT_EQ(merged->needsBuild, 0);
    EXPECT_EQ(section->needsBuild, 1);
    ASSERT_EQ(CMS_Firstvertex(made[0]), 1);
    const MeshVertex& v = merged->current;
    EXPECT_EQ(v.position[0], 10.0f);
    EXPECT_EQ(v.position[1], 2.0f + 2.0f + 20.0f);
    EXPECT_EQ(v.position[2], 9.0f + 30.0f);
    EXPECT_EQ(v.normal[0], 0.0f);
    EXPECT_EQ(v.normal[1], 2.0f);
    ASSERT_EQ(CMS_Firstvertex(made[1]), 1);
    EXPECT_EQ(v.position[2], 3.0f);
    CMS_Drop(merged);
    delete mesh;
    rnd_test_wait_for_jobs();
}

} // namespace
