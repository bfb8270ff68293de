// Ground polygon entries: the polygons of game instances added to the world
// mesh of their owner as subsets, and taken out when they leave the view.

#include "platform/sys_memory.h"
#include "render/CameraView.h"
#include "render/MeshBatch.h"
#include "render/MeshSubset.h"
#include "render/PolyEntry.h"
#include "resources/ResourceServices.h"
#include "tests/fixtures/instance_data_writer.h"
#include "tests/render/SceneTest.h"
#include "tests/render/WorldInfoStandIn.h"

#include <vector>

namespace {

// One polygon vertex as a record holds it.
struct PolyVertex {
    float position[3];
    float normal[3];
    std::uint32_t colour;
    float uv[6];
};

// The vertex and triangle counts are not stored here; poly_bytes() takes them from the vectors, so
// the two cannot disagree.
struct Polygon {
    std::uint32_t section = 0;
    std::vector<PolyVertex> vertices;
    std::vector<std::uint32_t> indices; // three a triangle
};

// A fan of n vertices around (x, 0, z) metres: n - 2 triangles.
Polygon fan(std::uint32_t section, int n, float x, float z) {
    Polygon p;
    p.section = section;
    for (int i = 0; i < n; ++i) {
        const float k = static_cast<float>(i);
        // Position, colour and texture coordinates all vary with i, so a vertex that is swapped or
        // read from the wrong offset shows up in a comparison.
        p.vertices.push_back(PolyVertex{{x + k * 0.01f, 0.0f, z - k * 0.02f},
                                        {0.0f, 1.0f, 0.0f},
                                        0xFF102030u + static_cast<std::uint32_t>(i),
                                        {k, k + 0.5f, 2.0f * k, 1.0f, 3.0f, 4.0f + k}});
    }
    // Every triangle starts at vertex 0. Five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4),
    // nine indices in all; fewer than three vertices give none.
    for (int i = 1; i + 1 < n; ++i) {
        p.indices.push_back(0);
        p.indices.push_back(static_cast<std::uint32_t>(i));
        p.indices.push_back(static_cast<std::uint32_t>(i + 1));
    }
    return p;
}

// The records as the "POLY" chunk holds them, little endian.
std::vector<std::uint8_t> poly_bytes(const std::vector<Polygon>& polygons) {
    // A record is a header of three words, then 56 bytes a vertex and 12 a triangle. A fan of
    // three takes 12 + 168 + 12 = 192 bytes.
    InstanceDataWriter w;
    for (const Polygon& p : polygons) {
        w.u32(p.section);
        w.u32(static_cast<std::uint32_t>(p.vertices.size()));
        w.u32(static_cast<std::uint32_t>(p.indices.size() / 3));
        for (const PolyVertex& v : p.vertices) {
            for (float f : v.position) {
                w.f32(f);
            }
            for (float f : v.normal) {
                w.f32(f);
            }
            w.u32(v.colour);
            // A word between colour and texture coordinates that PolyVertex does not hold. Without
            // it the coordinates and everything after them would be read four bytes too early.
            w.u32(0);
            for (float f : v.uv) {
                w.f32(f);
            }
        }
        for (std::uint32_t i : p.indices) {
            w.u32(i);
        }
    }
    return w.bytes;
}

// Sets up a world mesh with two sections and an owner node through which the view finds it.
// Polygon holders name that owner, the gameInfo hook answers with the world's render instance, and
// the polygons end up in the sections of that instance's mesh.
class CameraViewPolygons : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_NE(cameraView(), nullptr);
        res_services.gameInfo = rnd_test_world_info;
        owner = gameNode(world, 0, sphere(0.0f, 0.0f, -1000.0f, 1.0f));
        // The native pointer leads to the variable holding the answer, so a test can change which
        // world instance is found by assigning rnd_test_world_answer().
        owner->data.nativeInstance = reinterpret_cast<NativeInstance*>(&rnd_test_world_answer());
        worldMesh = meshOf({{}, {}}, 50.0f);
        worldInstance = instanceIn(world, objectType(worldMesh), 0.0f, 0.0f, -100.0f, 1, 50.0f);
        rnd_test_world_answer() = worldInstance;
    }
    void TearDown() override {
        // The pointer does not lead to a real NativeInstance, so it is cleared before the base
        // class takes the scene down.
        owner->data.nativeInstance = nullptr;
        rnd_test_world_answer() = nullptr;
        SceneTest::TearDown();
    }

    // A game instance 10 m ahead whose data holds the polygons.
    GameInstanceResource* holderOf(const std::vector<Polygon>& polygons) {
        GameInstanceResource* holder = gameNode(world, 0, sphere(0.0f, 0.0f, -10.0f, 5.0f));
        give(holder, polygons);
        return holder;
    }
    // Puts the records into a newly allocated buffer on each call, so it also serves to fill a
    // holder again after its entry was dropped. The data and owner are in place before the holder
    // is marked loaded.
    void give(GameInstanceResource* holder, const std::vector<Polygon>& polygons) {
        std::vector<std::uint8_t> bytes = poly_bytes(polygons);
        GameInstanceData& data = holder->data;
        data.polygons = static_cast<std::uint8_t*>(sys_alloc(static_cast<int>(bytes.size())));
        std::memcpy(data.polygons, bytes.data(), bytes.size());
        data.polygonBytes = static_cast<std::uint32_t>(bytes.size());
        data.polygonCount = static_cast<std::uint32_t>(polygons.size());
        data.owner.bind(owner);
        if (!holder->isLoaded()) {
            holder->markLoaded();
        }
    }

    MeshSection* section(int n) const { return worldMesh->data.mesh->sections[n]; }
    // Sums over the section's batches.
    static int batchIndices(MeshSection* s) {
        // Summing over batches keeps the result independent of how the section spreads its subsets
        // over them.
        int n = 0;
        for (int b = 0; b < s->batchCount; ++b) {
            n += s->batches[b]->countedIndices;
        }
        return n;
    }
    // Null means the view has no entry for the holder, which several tests check for on purpose.
    PolyEntry* entryOfHolder(Resource* holder) const {
        for (T_ListNode* node = view->polyEntries.first(); node != nullptr; node = node->next()) {
            auto* entry = static_cast<PolyEntry*>(node);
            if (entry->instance.getResource() == holder) {
                return entry;
            }
        }
        return nullptr;
    }

    GameInstanceResource* owner = nullptr;
    MeshResource* worldMesh = nullptr;
    Resource* worldInstance = nullptr;
};

// Five records cover both outcomes: the first two have geometry and an existing section, the
// others fail for one reason each. Slots keep the record order, so slot 1 is compared with
// polygons[1].
TEST_F(CameraViewPolygons, EachRecordWithGeometryAddsOneSubsetToItsSection) {
    Polygon empty;
    empty.section = 0;
    Polygon noTriangles = fan(1, 3, 0.0f, 0.0f);
    noTriangles.indices.clear();
    const std::vector<Polygon> polygons = {fan(0, 3, 1.0f, -10.0f), fan(1, 5, 2.0f, -10.0f),
                                           fan(7, 3, 0.0f, 0.0f), empty, noTriangles};
    GameInstanceResource* holder = holderOf(polygons);
    frame();

    PolyEntry* entry = entryOfHolder(holder);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->slotCount, 5u);
    EXPECT_NE(entry->slots[0].subset, nullptr);
    EXPECT_NE(entry->slots[1].subset, nullptr);
    // A missing section and records without vertices or triangles add nothing.
    for (int n = 2; n < 5; ++n) {
        EXPECT_EQ(entry->slots[n].subset, nullptr) << n;
    }
    EXPECT_EQ(entry->slots[1].section, 1u);
    EXPECT_EQ(entry->slots[1].mesh.id(), worldMesh->id);

    MeshSubset* subset = entry->slots[1].subset;
    EXPECT_EQ(subset->owner, section(1));
    // The tag carries the holder's id, which tells its subsets from those of other instances in
    // the same section.
    EXPECT_EQ(subset->tag, holder->id);
    EXPECT_EQ(subset->vertexCount, 5);
    EXPECT_EQ(subset->indexCount, 9);
    // Built into the world mesh at once.
    EXPECT_EQ(section(1)->needsBuild, 0);
    EXPECT_GE(subset->firstVertex, 0);
    MeshSection* s = section(1);
    for (int v = 0; v < 5; ++v) {
        SCOPED_TRACE(v);
        // Seeking loads the vertex into the section's current fields, so they must be read before
        // the next seek.
        ASSERT_EQ(CMS_Seekvertex(subset, 0, v), 1);
        const PolyVertex& in = polygons[1].vertices[static_cast<std::size_t>(v)];
        for (int k = 0; k < 3; ++k) {
            // Records are in metres and the mesh in tenths of them: the first vertex at x = 2 is
            // expected at 20.
            EXPECT_FLOAT_EQ(s->current.position[k], in.position[k] * 10.0f);
            EXPECT_FLOAT_EQ(s->current.normal[k], in.normal[k]);
        }
        EXPECT_EQ(s->current.diffuse, in.colour);
        for (int set = 0; set < 3; ++set) {
            EXPECT_FLOAT_EQ(s->current.texture[set][0], in.uv[2 * set]);
            EXPECT_FLOAT_EQ(s->current.texture[set][1], in.uv[2 * set + 1]);
            EXPECT_FLOAT_EQ(s->current.texture[set][2], 0.0f);
        }
    }
    for (int i = 0; i < 9; ++i) {
        // These indices count from the subset's own first vertex, so they match the record
        // although other geometry shares the section.
        EXPECT_EQ(rnd_subset_index(subset, i), polygons[1].indices[static_cast<std::size_t>(i)]);
    }
    // Kept while it is found.
    frame();
    // The same pointer and a count of one: a second frame must neither rebuild the entry nor add
    // another for the same holder.
    EXPECT_EQ(entryOfHolder(holder), entry);
    EXPECT_EQ(count(view->polyEntries), 1);
}

// The entry is still made, with a slot for each record, so the empty slots have to be handled
// wherever entries are released.
TEST_F(CameraViewPolygons, AnInstanceOfEmptyRecordsChangesNothing) {
    Polygon empty;
    const int before = section(0)->totalVertices + section(1)->totalVertices;
    GameInstanceResource* holder = holderOf({empty, empty});
    frame();
    PolyEntry* entry = entryOfHolder(holder);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->slotCount, 2u);
    EXPECT_EQ(entry->slots[0].subset, nullptr);
    EXPECT_EQ(entry->slots[1].subset, nullptr);
    EXPECT_EQ(section(0)->totalVertices + section(1)->totalVertices, before);
}

TEST_F(CameraViewPolygons, TwoInstancesShareASectionAndOneLeavesTheOthersTriangles) {
    // What the mesh holds from the start, subtracted out so that the sums below depend on the
    // polygons alone.
    const int fixture = batchIndices(section(0));
    GameInstanceResource* first = holderOf({fan(0, 4, 0.0f, -10.0f)});
    GameInstanceResource* second = holderOf({fan(0, 6, 1.0f, -10.0f)});
    frame();
    EXPECT_EQ(count(view->polyEntries), 2);
    // A fan of four has 2 triangles and 6 indices, a fan of six has 4 triangles and 12.
    EXPECT_EQ(batchIndices(section(0)), fixture + 6 + 12);
    const int drawsBoth = static_cast<int>(driver()->named("drawSubset").size());
    EXPECT_GT(drawsBoth, 0);

    // The first leaves the view: its entry goes, its subsets leave the
    // mesh, it is asked for detail 0 and unloaded.
    first->bound = sphere(0.0f, 0.0f, 5000.0f, 1.0f);
    // The bound now lies at positive z, behind a camera that sees the holders at negative z, so
    // this frame no longer finds the first one.
    frame();
    EXPECT_EQ(count(view->polyEntries), 1);
    EXPECT_EQ(entryOfHolder(first), nullptr);
    EXPECT_FALSE(first->isLoaded());
    EXPECT_EQ(first->requestedDetail, 0.0f);
    EXPECT_EQ(batchIndices(section(0)), fixture + 12);
    EXPECT_NE(entryOfHolder(second), nullptr);

    // Releasing the view's entries does the same for the second.
    view->releaseEntries();
    EXPECT_FALSE(second->isLoaded());
    EXPECT_EQ(batchIndices(section(0)), fixture);
}

TEST_F(CameraViewPolygons, WithoutAWorldMeshNothingIsAddedAndTheEntryGoes) {
    // Taken once for all rows, so each row has to leave the section with the vertex count it
    // started from.
    const int before = section(0)->totalVertices;
    static const struct {
        const char* name;
        int what; // 0 no answer, 1 a type without mesh, 2 a mesh without sections
    } rows[] = {{"no world render instance", 0}, {"no mesh", 1}, {"no section", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MeshResource* bare = meshOf({}, 1.0f);
        // A type of its own for each row, because its mesh binding is changed below and the type
        // of the fixture's world instance must keep its mesh.
        ObjectTypeResource* type = objectType(worldMesh);
        if (row.what == 1) {
            type->data.mesh.release();
        } else if (row.what == 2) {
            type->data.mesh.bind(bare);
        }
        rnd_test_world_answer() =
            row.what == 0 ? nullptr : instanceIn(world, type, 0.0f, 0.0f, -5000.0f);
        GameInstanceResource* holder = holderOf({fan(0, 3, 0.0f, -10.0f)});
        frame();
        EXPECT_EQ(entryOfHolder(holder), nullptr);
        EXPECT_EQ(section(0)->totalVertices, before);
        // Tried again once it is found (loaded) again.
        rnd_test_world_answer() = worldInstance;
        // Supplies the records afresh and marks the holder loaded if dropping the entry left it
        // unloaded; the next frame can then add its 3 vertices.
        give(holder, {fan(0, 3, 0.0f, -10.0f)});
        frame();
        EXPECT_NE(entryOfHolder(holder), nullptr);
        EXPECT_EQ(section(0)->totalVertices, before + 3);
        // Takes the polygons out again so that the next row starts from the same total.
        view->releaseEntries();
        EXPECT_EQ(section(0)->totalVertices, before);
    }
}

// Indices of 16 bits reach 65535. The three fans together hold 90000 vertices and so need more
// than one batch, while a single fan of 65537 would need index 65536 and cannot be split.
TEST_F(CameraViewPolygons, PolygonsPastSixteenBitIndicesDrawRight) {
    // Three instances of 30000 vertices each in one section, and a record
    // no 16-bit index can reach, which is left out.
    const int before = section(0)->totalVertices;
    for (int n = 0; n < 3; ++n) {
        holderOf({fan(0, 30000, static_cast<float>(n), -10.0f)});
    }
    GameInstanceResource* oversized = holderOf({fan(0, 65537, 0.0f, -10.0f)});
    frame();
    ASSERT_EQ(count(view->polyEntries), 4);
    // The oversized record still gets an entry and a slot, which is why four entries are counted
    // but just 90000 vertices are added.
    EXPECT_EQ(entryOfHolder(oversized)->slots[0].subset, nullptr);
    MeshSection* s = section(0);
    EXPECT_EQ(s->totalVertices, before + 90000);
    EXPECT_GE(s->batchCount, 2);
    for (int b = 0; b < s->batchCount; ++b) {
        EXPECT_LE(s->batches[b]->countedVertices, RND_BATCH_MOST_VERTICES) << b;
    }
    // No subset may be left waiting for a batch, otherwise its triangles would be counted in the
    // section but not drawn.
    EXPECT_TRUE(s->pending.isEmpty());
}

} // namespace
