#include "render/CameraView.h"

#include "render/RenderSystem.h"
#include "resources/ResourceFactory.h"
#include "tests/render/SceneTest.h"

#include <algorithm>

namespace {

using CameraViewCollect = SceneTest;

// The instances a WatchingMesh watches, and for each time its data was asked
// for, how many of them had their detail request of the frame by then.
std::vector<Resource*> watched;
std::vector<int> requestedWhenAsked;

// A mesh that notes the walk's progress whenever its data is asked for: the
// extent fix asks for each child of a tested group before the group's test
// and walk, so the notes show the groups one by one.
class WatchingMesh : public MeshResource {
public:
    using MeshResource::MeshResource;
    ResourceData* getData(float detail) override {
        int requested = 0;
        for (Resource* r : watched) {
            requested += r->requestFrame == world_frame_counter ? 1 : 0;
        }
        requestedWhenAsked.push_back(requested);
        return MeshResource::getData(detail);
    }
};

Resource* make_watching_mesh(const ResourceDescriptor& descriptor, const Bound*, std::uint32_t) {
    return new WatchingMesh(descriptor);
}

TEST_F(CameraViewCollect, CandidatesFillTheirArraysAndTheRestComeNextFrame) {
    ASSERT_NE(cameraView(), nullptr);
    Resource* type = objectType(meshOf({{}}));
    std::vector<Resource*> objects;
    for (int n = 0; n < 300; ++n) {
        objects.push_back(instanceIn(world, type, static_cast<float>(n % 30) * 10.0f - 150.0f,
                                     static_cast<float>(n / 30) * 10.0f, -200.0f));
    }
    Resource* light = lightType(D3DLIGHT_POINT);
    for (int n = 0; n < 10; ++n) {
        instanceIn(world, light, 0.0f, 0.0f, -100.0f);
    }
    frame();
    // Pairs take two handles each: 256 of capacity 512, 8 of 16.
    EXPECT_EQ(count(view->objectEntries), 256);
    EXPECT_EQ(count(view->lightEntries), 8);
    EXPECT_EQ(view->lightEntryCount, 8u);
    frame();
    EXPECT_EQ(count(view->objectEntries), 300);
    EXPECT_EQ(count(view->lightEntries), 10);
    // Between walks the marks are cleared again.
    for (Resource* object : objects) {
        EXPECT_EQ(object->flags & (RIF_INFRUSTUM | RIF_READY), 0u);
        ASSERT_NE(entryOf(object), nullptr);
    }

    // One that leaves the distance sphere loses its entry.
    Resource* gone = objects[7];
    static_cast<InstanceResource*>(gone)->bound = sphere(0.0f, 0.0f, -500.0f, 1.0f);
    frame();
    EXPECT_EQ(entryOf(gone), nullptr);
    EXPECT_EQ(count(view->objectEntries), 299);
    EXPECT_EQ(gone->flags & (RIF_INFRUSTUM | RIF_READY), 0u);
    EXPECT_EQ(gone->requestedDetail, 0.0f);
    EXPECT_EQ(gone->requestFrame, world_frame_counter);
}

TEST_F(CameraViewCollect, TheWalkDecidesEntryDescentAndDetail) {
    ASSERT_NE(cameraView(), nullptr);
    Resource* type = objectType(meshOf({{}}));
    enum Place { DIRECT, UNDER_INSIDE_PARENT, UNDER_POLYGON_HOLDER, UNDER_LEAF, UNDER_SMALL_FAR };
    static const struct {
        const char* name;
        Place place;
        std::uint32_t flags;
        float z;    // render units
        float size; // metres
        bool entry;
        bool requested; // a detail request in this frame
        bool requestedAboveZero;
    } rows[] = {
        {"manual, tested", DIRECT, RIF_MANUALREG, -100.0f, 1.0f, false, true, false},
        {"manual, wholly inside its parent", UNDER_INSIDE_PARENT, RIF_MANUALREG, -100.0f, 1.0f,
         false, true, true},
        {"below the object detail", DIRECT, 0, -1400.0f, 0.1f, false, true, true},
        {"under a polygon holder", UNDER_POLYGON_HOLDER, 0, -100.0f, 1.0f, false, false, false},
        {"under a world-tree leaf", UNDER_LEAF, 0, -100.0f, 1.0f, false, false, false},
        {"under a parent below the object detail", UNDER_SMALL_FAR, 0, -1400.0f, 1.0f, false, false,
         false},
        {"behind the camera", DIRECT, 0, 150.0f, 1.0f, true, true, true},
        {"in front", DIRECT, 0, -100.0f, 1.0f, true, true, true},
    };
    rnd_object_detail = 0.3f;
    std::vector<Resource*> made;
    for (const auto& row : rows) {
        Resource* parent = world;
        switch (row.place) {
        case UNDER_INSIDE_PARENT:
            parent = gameNode(world, 0, sphere(0.0f, 0.0f, -10.0f, 5.0f));
            break;
        case UNDER_POLYGON_HOLDER: {
            // Without a world mesh its polygon entry goes at once and unloads
            // it; kept, the child under it stays to be looked at.
            auto* holder = gameNode(world, RIF_UNREPRODUCABLE, sphere(0.0f, 0.0f, -10.0f, 5.0f));
            holder->data.polygonCount = 1;
            parent = holder;
            break;
        }
        case UNDER_LEAF:
            parent = gameNode(world, RIF_WORLDTREELEAF, sphere(0.0f, 0.0f, -10.0f, 5.0f));
            break;
        case UNDER_SMALL_FAR:
            parent = gameNode(world, 0, sphere(0.0f, 0.0f, -140.0f, 0.1f));
            break;
        case DIRECT:
            break;
        }
        Resource* object = instanceIn(parent, type, 0.0f, 0.0f, row.z, 1, row.size);
        object->flags |= row.flags;
        made.push_back(object);
    }
    frame();
    for (std::size_t n = 0; n < made.size(); ++n) {
        SCOPED_TRACE(rows[n].name);
        EXPECT_EQ(entryOf(made[n]) != nullptr, rows[n].entry);
        EXPECT_EQ(made[n]->requestFrame == world_frame_counter, rows[n].requested);
        if (rows[n].requested) {
            EXPECT_EQ(made[n]->requestedDetail > 0.0f, rows[n].requestedAboveZero);
        }
        EXPECT_EQ(made[n]->flags & (RIF_INFRUSTUM | RIF_READY), 0u);
    }
}

TEST_F(CameraViewCollect, ChildrenAreTestedInGroupsUnlessWhollyInside) {
    ASSERT_NE(cameraView(), nullptr);
    ResourceFactory meshFactory = res_type_factory(UC_MESH);
    res_set_type_factory(UC_MESH, make_watching_mesh);
    MeshResource* mesh = meshOf({{}});
    res_set_type_factory(UC_MESH, meshFactory);
    ASSERT_NE(dynamic_cast<WatchingMesh*>(mesh), nullptr);
    Resource* type = objectType(mesh);
    static const struct {
        Bound parent;
        std::uint32_t tested;
        std::uint32_t inside;
    } rows[] = {
        // An "#INF" parent is never wholly inside: its groups are tested.
        {Bound{BOUND_INF, {}, {}}, 40, 0},
        {sphere(0.0f, 0.0f, -10.0f, 20.0f), 0, 40},
        // Crossing the distance sphere's edge: tested.
        {sphere(0.0f, 0.0f, -140.0f, 20.0f), 40, 0},
    };
    for (const auto& row : rows) {
        Resource* parent = gameNode(world, 0, row.parent);
        std::vector<Resource*> children;
        for (int n = 0; n < 40; ++n) {
            children.push_back(instanceIn(parent, type, static_cast<float>(n), 0.0f, -100.0f));
        }
        watched = children;
        requestedWhenAsked.clear();
        frame();
        watched.clear();
        // The world root's own children (the camera and this parent) count too.
        EXPECT_EQ(CameraView::testedChildren - 2, row.tested);
        EXPECT_EQ(CameraView::insideChildren, row.inside);
        // Tested, the extents of a group are fixed before any of its
        // children is walked, so the walked counts at the asks step from
        // group to group: groups of 16, 16 and 8. A group wholly inside has
        // no extent fix: the first ask comes after the walk.
        std::vector<int> groups;
        int walked = 0;
        for (int requested : requestedWhenAsked) {
            if (requested > walked) {
                groups.push_back(requested - walked);
                walked = requested;
            }
        }
        if (row.tested > 0) {
            EXPECT_EQ(groups, (std::vector<int>{16, 16, 8}));
        } else {
            EXPECT_EQ(groups, (std::vector<int>{40}));
        }
        for (Resource* child : children) {
            EXPECT_NE(entryOf(child), nullptr);
        }
        delete parent;
        frame();
        EXPECT_TRUE(view->objectEntries.isEmpty());
    }
}

TEST_F(CameraViewCollect, NewObjectsTakeTheirMeshExtent) {
    ASSERT_NE(cameraView(), nullptr);
    MeshResource* sphereMesh = meshOf({{}}, 3.0f);
    MeshResource* boxMesh = meshOf({{}});
    boxMesh->data.bound = Bound{BOUND_AABB, {}, {1.0f, 2.0f, 2.0f}};
    MeshResource* everything = meshOf({{}});
    everything->data.bound = Bound{BOUND_INF, {}, {}};
    static const struct {
        int mesh; // 0 sphere radius 3, 1 box (1, 2, 2), 2 "#INF"
        int instanceMode;
        Bound expected;
    } rows[] = {
        {0, BOUND_SPHERE, Bound{BOUND_SPHERE, {0.0f, 0.0f, -10.0f}, {3.0f, 0.0f, 0.0f}}},
        {0, BOUND_AABB, Bound{BOUND_AABB, {0.0f, 0.0f, -10.0f}, {3.0f, 3.0f, 3.0f}}},
        {1, BOUND_SPHERE, Bound{BOUND_SPHERE, {0.0f, 0.0f, -10.0f}, {3.0f, 0.0f, 0.0f}}},
        {1, BOUND_AABB, Bound{BOUND_AABB, {0.0f, 0.0f, -10.0f}, {1.0f, 2.0f, 2.0f}}},
        // (a background type keeps an "#INF" bound through its updates)
        {2, BOUND_SPHERE, Bound{BOUND_INF, {}, {}}},
    };
    Resource* meshes[] = {sphereMesh, boxMesh, everything};
    // Under a tested parent: the extent is fixed before the test.
    Resource* parent = gameNode(world, 0, sphere(0.0f, 0.0f, -140.0f, 20.0f));
    std::vector<InstanceResource*> made;
    for (const auto& row : rows) {
        auto* object = instanceIn(
            parent, objectType(meshes[row.mesh], row.mesh == 2 ? RES_OBJECT_BACKGROUND : 0), 0.0f,
            0.0f, -100.0f);
        object->bound.mode = row.instanceMode;
        object->bound.extent = {0.5f, 0.5f, 0.5f};
        made.push_back(object);
    }
    // A camera below the parent is marked and gets no entry; an instance
    // whose data does not come is skipped.
    Resource* otherCamera = instanceIn(parent, cameraType(90.0f, 1.0f), 0.0f, 0.0f, -100.0f);
    Resource* unloaded = instanceIn(parent, objectType(sphereMesh), 0.0f, 0.0f, -100.0f);
    unload(unloaded);
    frame();
    for (std::size_t n = 0; n < made.size(); ++n) {
        SCOPED_TRACE(n);
        const Bound& bound = made[n]->bound;
        EXPECT_EQ(bound.mode, rows[n].expected.mode);
        if (bound.mode != BOUND_INF) {
            EXPECT_FLOAT_EQ(bound.center.z, rows[n].expected.center.z);
            EXPECT_FLOAT_EQ(bound.extent.x, rows[n].expected.extent.x);
        }
        if (bound.mode == BOUND_AABB) {
            EXPECT_FLOAT_EQ(bound.extent.y, rows[n].expected.extent.y);
            EXPECT_FLOAT_EQ(bound.extent.z, rows[n].expected.extent.z);
        }
        EXPECT_NE(entryOf(made[n]), nullptr);
    }
    EXPECT_EQ(entryOf(otherCamera), nullptr);
    EXPECT_EQ(entryOf(unloaded), nullptr);
    EXPECT_EQ(count(view->objectEntries), 5);
}

} // namespace
