// Occlusion registration of object entries: footprints, which entries
// register, and what the view draws of the hidden ones.

#include "render/CameraView.h"
#include "render/ObjectEntry.h"
#include "render/OcclusionBuffer.h"
#include "render/rnd_statistics.h"
#include "tests/render/SceneTest.h"

#include <cmath>

namespace {

TEST(ObjectEntryFootprint, CornersCentreAndDiagonalWithAndWithoutBoneMatrices) {
    // Turned 90 degrees about y and moved to (100, 0, 200) render units.
    Matrix4 turned = {};
    turned.m[0][2] = -1.0f;
    turned.m[1][1] = 1.0f;
    turned.m[2][0] = 1.0f;
    turned.m[3][0] = 100.0f;
    turned.m[3][2] = 200.0f;
    turned.m[3][3] = 1.0f;
    static const struct {
        const char* name;
        Bound box;
        bool placed;
        float centre[3];
        float corners[8];
        float radius;
    } rows[] = {
        {"the box as it is",
         {BOUND_AABB, {1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}},
         false,
         {1.0f, 2.0f, 3.0f},
         {-3.0f, 9.0f, 5.0f, 9.0f, 5.0f, -3.0f, -3.0f, -3.0f},
         std::sqrt(16.0f + 25.0f + 36.0f)},
        {"placed by the matrix",
         {BOUND_AABB, {1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 3.0f}},
         true,
         {10.0f, 0.0f, 19.0f},
         // centre + v, + u, - v, - u with u = (3, 1, -2), v = (3, 1, 2)
         {13.0f, 21.0f, 13.0f, 17.0f, 7.0f, 17.0f, 7.0f, 21.0f},
         std::sqrt(14.0f)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EntryFootprint footprint;
        float corners[8] = {};
        rnd_footprint(row.box, row.placed ? &turned : nullptr, &footprint, corners);
        EXPECT_EQ(footprint.kind, 1);
        EXPECT_NEAR(footprint.centre.x, row.centre[0], 1e-4f);
        EXPECT_NEAR(footprint.centre.y, row.centre[1], 1e-4f);
        EXPECT_NEAR(footprint.centre.z, row.centre[2], 1e-4f);
        for (int n = 0; n < 8; ++n) {
            EXPECT_NEAR(corners[n], row.corners[n], 1e-4f) << n;
        }
        const Vector3& d = footprint.extents;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), row.radius, 1e-4f);
        // The circle sits at the midpoint of corners 0 and 2.
        EXPECT_NEAR((corners[0] + corners[4]) * 0.5f, row.centre[0], 1e-4f);
        EXPECT_NEAR((corners[1] + corners[5]) * 0.5f, row.centre[2], 1e-4f);
    }
}

class ObjectEntryOcclusion : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        rnd_statistics.reset();
        ASSERT_NE(cameraView(), nullptr);
        cameraTypeData().occlusion = 1;
    }

    CameraTypeData& cameraTypeData() {
        return typeData(instanceData(view->camera.getResource()).renderType.getResource());
    }

    // A mesh of one section with an occludee box of half size h (metres).
    MeshResource* boxMesh(float h) {
        MeshResource* record = meshOf({{}}, h);
        record->data.box = Bound{BOUND_AABB, {}, {h, h, h}};
        return record;
    }
    // A building: its occluder box of half extents (x, z), its box the same.
    MeshResource* buildingMesh(float x, float z) {
        MeshResource* record = meshOf({{}}, x > z ? x : z);
        record->data.box = Bound{BOUND_AABB, {}, {x, 1.0f, z}};
        record->data.occluder = record->data.box;
        record->data.flags |= RES_MESH_OCCLUDER;
        return record;
    }

    // Whether the mesh's section was drawn in the last frame.
    bool drawn(MeshResource* mesh) const {
        const DrawBatch* link = &mesh->data.mesh->sections[0]->drawLink;
        for (const SceneCall& call : driver()->named("drawSubset")) {
            if (call.batch == link) {
                return true;
            }
        }
        return false;
    }
    // A point d metres away at a degrees to the right of straight ahead,
    // in render units.
    static Vector3 ahead(float d, float degrees) {
        const float a = degrees * 0.017453292f;
        return Vector3{std::sin(a) * d * 10.0f, 0.0f, -std::cos(a) * d * 10.0f};
    }
    RenderInstanceResource* place(Resource* type, const Vector3& at, float radius = 1.0f) {
        return instanceIn(world, type, at.x, at.y, at.z, 1, radius);
    }
};

TEST_F(ObjectEntryOcclusion, ABuildingHidesABoxBehindItButNotOneAside) {
    MeshResource* building = buildingMesh(5.0f, 5.0f);
    MeshResource* behindMesh = boxMesh(1.0f);
    MeshResource* asideMesh = boxMesh(1.0f);
    RenderInstanceResource* wall = place(objectType(building), ahead(10.0f, 0.0f), 5.0f);
    Resource* behind = place(objectType(behindMesh), ahead(40.0f, 0.0f));
    place(objectType(asideMesh), ahead(30.0f, 40.0f));
    frame();
    frame();
    EXPECT_TRUE(drawn(building));
    EXPECT_TRUE(drawn(asideMesh));
    EXPECT_FALSE(drawn(behindMesh));
    // Hidden, it keeps its entry without items.
    ObjectEntry* hidden = entryOf(behind);
    ASSERT_NE(hidden, nullptr);
    EXPECT_NE(hidden->flags & RND_ENTRY_HIDDEN, 0u);
    EXPECT_TRUE(hidden->items.isEmpty(1));
    EXPECT_EQ(count(view->objectEntries), 3);
    // Three occludees and one occluder a frame; two passed, one hidden.
    EXPECT_EQ(rnd_statistics.occlusion[0].load(), 6u);
    EXPECT_EQ(rnd_statistics.occlusion[1].load(), 2u);
    EXPECT_EQ(rnd_statistics.occlusion[2].load(), 4u);
    EXPECT_EQ(rnd_statistics.occlusion[3].load(), 2u);

    // The building moves aside: the box is drawn again.
    const Vector3 away = ahead(10.0f, -40.0f);
    move(wall, away.x, away.y, away.z);
    frame();
    EXPECT_TRUE(drawn(behindMesh));
    EXPECT_EQ(entryOf(behind)->flags & RND_ENTRY_HIDDEN, 0u);

    // Without occlusion everything is drawn.
    move(wall, 0.0f, 0.0f, -100.0f);
    frame();
    EXPECT_FALSE(drawn(behindMesh));
    cameraTypeData().occlusion = 0;
    frame();
    EXPECT_TRUE(drawn(behindMesh));
}

TEST_F(ObjectEntryOcclusion, WhatIsNotRegisteredIsDrawnBehindAnOccluder) {
    place(objectType(buildingMesh(5.0f, 5.0f)), ahead(10.0f, 0.0f), 5.0f);
    MeshResource* skinned = boxMesh(1.0f);
    skinned->data.flags |= RES_MESH_SKINNED;
    MeshResource* infinite = boxMesh(1.0f);
    infinite->data.bound = Bound{BOUND_INF, {}, {}};
    static const struct {
        const char* name;
        std::int32_t typeFlags;
        int mesh; // 0 a plain box, 1 skinned, 2 "#INF"
    } rows[] = {
        {"background class", RES_OBJECT_BACKGROUND, 0},
        {"text class", RES_OBJECT_TEXT, 0},
        {"a mesh that changes at run time", 0, 1},
        {"a mesh bound \"#INF\"", 0, 2},
    };
    std::vector<Resource*> placed;
    for (const auto& row : rows) {
        MeshResource* mesh = row.mesh == 1 ? skinned : (row.mesh == 2 ? infinite : boxMesh(1.0f));
        placed.push_back(place(objectType(mesh, row.typeFlags), ahead(30.0f, 0.0f)));
    }
    frame();
    frame();
    for (std::size_t n = 0; n < placed.size(); ++n) {
        SCOPED_TRACE(rows[n].name);
        ObjectEntry* entry = entryOf(placed[n]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->flags & RND_ENTRY_HIDDEN, 0u);
        EXPECT_FALSE(entry->items.isEmpty(1));
    }
    // Only the building registered.
    EXPECT_EQ(rnd_statistics.occlusion[0].load(), 2u);
}

TEST_F(ObjectEntryOcclusion, AnOccluderBlocksAsTheCircleOfItsSmallerHalfExtent) {
    // Half extents 4 m and 1 m: a circle of radius 1 at 10 m spans about
    // 5.7 degrees each way; one of radius 4 would span 23.6.
    place(objectType(buildingMesh(4.0f, 1.0f)), ahead(10.0f, 0.0f), 4.0f);
    MeshResource* beside = boxMesh(1.0f);
    MeshResource* straight = boxMesh(1.0f);
    place(objectType(beside), ahead(30.0f, 12.0f));
    place(objectType(straight), ahead(30.0f, 0.0f));
    frame();
    frame();
    EXPECT_TRUE(drawn(beside));
    EXPECT_FALSE(drawn(straight));
}

TEST_F(ObjectEntryOcclusion, AStaticEntryKeepsItsFootprintUntilItMoves) {
    RenderInstanceResource* box = place(objectType(boxMesh(1.0f)), ahead(20.0f, 0.0f));
    for (int n = 0; n < 40; ++n) {
        frame();
    }
    ObjectEntry* entry = entryOf(box);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->flags & RND_ENTRY_STATIC, 0u);
    EXPECT_NE(entry->flags & RND_ENTRY_STATIC_FOOTPRINT, 0u);
    EXPECT_NEAR(entry->occludee.centre.z, -20.0f, 1e-4f);
    // A matrix that changes without a move is not read again.
    box->data.firstBone()->world.m[3][2] = -250.0f;
    entry->boneMatrices[0].m[3][2] = -250.0f;
    frame();
    EXPECT_NEAR(entry->occludee.centre.z, -20.0f, 1e-4f);
    // A move is.
    move(box, 0.0f, 0.0f, -300.0f);
    frame();
    EXPECT_EQ(entry->flags & RND_ENTRY_STATIC_FOOTPRINT, 0u);
    EXPECT_NEAR(entry->occludee.centre.z, -30.0f, 1e-4f);
}

} // namespace
