#include "tests/world/PickSceneTest.h"
#include "world/RenderRef.h"

#include <cmath>
#include <limits>

namespace {

using RenderRefDent = PickSceneTest;

// Grid vertex (c, r) is vertex r * 5 + c of the file.
int grid_index(int c, int r) {
    return r * 5 + c;
}

// A dent of size 0.12 (a cube of 0.6 m, sphere radius 0.3 m) pushing 0.1 m
// into the front at grid vertex (c, r): that vertex moves 1 dm inwards, its
// four neighbours 0.25 m away by (1 - 0.25 / 0.3)^2 of that, nothing else.
void expect_dent_at(const std::vector<Vector3>& before, const std::vector<Vector3>& after, int c,
                    int r) {
    ASSERT_EQ(after.size(), before.size());
    const float side = (1.0f - 0.25f / 0.3f) * (1.0f - 0.25f / 0.3f);
    for (std::size_t i = 0; i < before.size(); ++i) {
        float expected = 0.0f;
        if (static_cast<int>(i) == grid_index(c, r)) {
            expected = 1.0f;
        } else if (i < 25) {
            int dc = static_cast<int>(i) % 5 - c;
            int dr = static_cast<int>(i) / 5 - r;
            expected = std::abs(dc) + std::abs(dr) == 1 ? side : 0.0f;
        }
        EXPECT_NEAR(before[i].z - after[i].z, expected, 1e-4f) << i;
        EXPECT_NEAR(after[i].x, before[i].x, 1e-5f) << i;
        EXPECT_NEAR(after[i].y, before[i].y, 1e-5f) << i;
    }
}

TEST_F(RenderRefDent, AMeshDentsAroundTheImpactAndIsRebuilt) {
    Mesh* box = boxMesh();
    ASSERT_EQ(CM_Countdirty(box), 0);
    const std::vector<Vector3> before = positions(box);
    ASSERT_EQ(before.size(), 45u);
    EXPECT_EQ(RenderRef::dentMesh(mesh, pick_scene_grid_point(2, 2), 0.12f, {0, 0, 0.1f}, 1), 1);
    expect_dent_at(before, positions(box), 2, 2);
    EXPECT_EQ(CM_Countdirty(box), 0);
    // The dented vertex's normal still points out of the front.
    MeshSection* section = box->sections[0];
    int batch = 0;
    MeshSubset* subset = CMS_Nextsubset(section, &batch, nullptr);
    ASSERT_NE(subset, nullptr);
    CMS_Seekvertex(subset, 0, grid_index(2, 2));
    EXPECT_GT(section->current.normal[2], 0.5f);
}

TEST_F(RenderRefDent, ARenderInstanceDentsItsTypesMesh) {
    ResourceRef type;
    type.bind(boxRenderType());
    ResourceRef parent;
    ResourceRef instance;
    instance.bind(res_create_render_instance(parent, type, nullptr, 0, nullptr));
    ASSERT_NE(instance.getResource(), nullptr);
    renderRecords.insert(renderRecords.begin(), instance.getResource());
    Mesh* box = boxMesh();
    const std::vector<Vector3> before = positions(box);
    EXPECT_EQ(RenderRef::dentMesh(instance, pick_scene_grid_point(1, 3), 0.12f, {0, 0, 0.1f}, 1),
              1);
    expect_dent_at(before, positions(box), 1, 3);
    EXPECT_EQ(CM_Countdirty(box), 0);
}

// A dent without volume would spread 0 / 0 box coordinates over the mesh;
// targets without a mesh have nothing to dent.
TEST_F(RenderRefDent, NoVolumeOrNoMeshDentsNothing) {
    Mesh* box = boxMesh();
    const std::vector<Vector3> before = positions(box);
    static const float sizes[] = {0.0f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity()};
    for (float size : sizes) {
        EXPECT_EQ(RenderRef::dentMesh(mesh, pick_scene_grid_point(2, 2), size, {0, 0, 0.1f}, 1), 0)
            << size;
    }
    Resource* type = nullptr;
    nativeType(&type);
    ResourceRef empty;
    EXPECT_EQ(RenderRef::dentMesh(empty, pick_scene_grid_point(2, 2), 0.12f, {0, 0, 0.1f}, 1), 0);
    EXPECT_EQ(
        RenderRef::dentMesh(ref(object(type)), pick_scene_grid_point(2, 2), 0.12f, {0, 0, 0.1f}, 1),
        0);
    const std::vector<Vector3> after = positions(box);
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].z, before[i].z) << i;
    }
}

} // namespace
