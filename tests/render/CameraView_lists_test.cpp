/*
 * Builds small scenes, renders frames and checks the view's lists against the calls the driver
 * recorded. Each test needs a successful cameraView() first, then places objects in the world and
 * calls frame(), which fills the draw lists and draws them. Some tests then clear the recorded
 * calls and draw one list directly, so that the expected sequence covers that list alone. The
 * alpha-sort tests build their own mesh and switch a static mode that outlives a test, so their
 * fixture sets it back afterwards.
 */
#include "render/CameraView.h"

#include "render/MeshBatch.h"
#include "render/MeshSubset.h"
#include "render/ParticleEmitter.h"
#include "render/rnd_statistics.h"
#include "tests/render/SceneTest.h"

#include <algorithm>

namespace {

using CameraViewLists = SceneTest;

// Items are linked through two chains at once: chain 1 joins the items of one object entry, chain
// 0 those of one draw list. The entry needs at least one item here, since the callers use the
// result without a null check.
DrawItem* first_item(ObjectEntry* entry) {
    return static_cast<DrawItem*>(entry->items.first(1));
}

// Follows chain 0, so the result has the order in which the list itself is walked. An empty list
// gives an empty vector.
std::vector<DrawItem*> items_of(const DualList& list) {
    std::vector<DrawItem*> out;
    for (DualListNode* node = list.first(0); node != nullptr; node = node->next(0)) {
        out.push_back(static_cast<DrawItem*>(node));
    }
    return out;
}

// The batch number is carried from call to call by CMS_Nextsubset, and a null subset starts the
// walk, so the count runs across the section's batches and not just the first.
int subsets_of(MeshSection* section) {
    int n = 0;
    int batch = 0;
    for (MeshSubset* s = CMS_Nextsubset(section, &batch, nullptr); s != nullptr;
         s = CMS_Nextsubset(section, &batch, s)) {
        ++n;
    }
    return n;
}

// Three tinted items form two groups, drawn in two passes each. The group of one records 4 calls a
// pass and the group of two records 6, so 2 * 4 + 2 * 6 = 20 calls are expected, with the material
// begun once per group and pass and not once per item.
TEST_F(CameraViewLists, SortedGroupsBeginEachPassOncePerBatch) {
    ASSERT_NE(cameraView(), nullptr);
    MeshResource* mesh = meshOf({{}});
    // Tinted from the instance colour into the first colour.
    ObjectTypeResource* tinted =
        objectType(mesh, RES_OBJECT_TINT_ALT | static_cast<std::int32_t>(RND_ITEM_TINT_FIRST));
    std::vector<RenderInstanceResource*> objects;
    // Two of one tint, one of another: two groups.
    for (std::uint32_t colour : {0xFF102030u, 0xFF102030u, 0xFF405060u}) {
        auto* object = instanceIn(world, tinted, static_cast<float>(objects.size()), 0.0f, -100.0f);
        object->data.colour = static_cast<std::int32_t>(colour);
        objects.push_back(object);
    }
    // A section without a built batch draws nothing.
    SceneSection nothing;
    nothing.empty = true;
    instanceIn(world, objectType(meshOf({nothing})), 0.0f, 0.0f, -100.0f);
    frame();
    MaterialState& state = mesh->data.mesh->sections[0]->state;
    // A copy by value, taken before the direct draw below. The tint goes into the section's shared
    // material state while drawing, so a reference would compare the state with itself.
    const MaterialState before = state;

    // frame() has already drawn this list once. Setting two passes and clearing the record leaves
    // just the calls of the drawSorted() below.
    driver()->passes = 2;
    driver()->draws.clear();
    view->drawSorted(view->drawLists[2]);
    std::vector<std::string> expected;
    for (int group : {0, 1}) {
        for (int pass = 0; pass < 2; ++pass) {
            expected.push_back("beginMaterialPass");
            for (int n = 0; n < (group == 0 ? 1 : 2); ++n) {
                expected.push_back("setWorldMatrix");
                expected.push_back("drawSubset");
            }
            expected.push_back("endMaterialPass");
        }
    }
    // The larger tint first.
    EXPECT_EQ(driver()->drawNames(), expected);
    std::vector<SceneCall> passes = driver()->named("beginMaterialPass");
    // The recorded index of beginMaterialPass is the pass number, so both passes of the first
    // group come before the second group starts.
    EXPECT_EQ(passes[0].index, 0);
    EXPECT_EQ(passes[1].index, 1);

    // The list is left in key order; the material as it was.
    std::vector<DrawItem*> order = items_of(view->drawLists[2]);
    // Four, not three: the item of the empty section is in the list too, although it added no draw
    // to the calls above.
    ASSERT_EQ(order.size(), 4u);
    for (std::size_t n = 1; n < order.size(); ++n) {
        // Compared this way round so that equal keys pass, as the two items of the same tint need
        // no order between them.
        EXPECT_FALSE(order[n]->sortsAbove(*order[n - 1]));
    }
    EXPECT_EQ(state.flags, before.flags);
    EXPECT_EQ(state.shader, before.shader);
    EXPECT_TRUE(std::equal(state.diffuse, state.diffuse + 4, before.diffuse));
    EXPECT_TRUE(std::equal(state.specular, state.specular + 3, before.specular));
}

// Follows one merged holder through its life: absent at eight items, made at nine, joined by a
// tenth, left by a moving item and released with the last. The steps build on each other, so the
// counts in later steps depend on the objects added earlier.
TEST_F(CameraViewLists, StaticGroupsAboveEightAreMergedOnce) {
    ASSERT_NE(cameraView(), nullptr);
    rnd_test_wait_for_jobs();
    // Read after waiting for the jobs, so that work left from before cannot shift the baseline,
    // and before the mesh is made, so the mesh's own buffers count as part of what must be gone at
    // the end.
    const std::uint32_t buffersBefore = rnd_statistics.vertexBuffers.load();
    ObjectTypeResource* type = objectType(meshOf({{}}));
    std::vector<RenderInstanceResource*> objects;
    auto add = [&] {
        objects.push_back(
            instanceIn(world, type, 10.0f * static_cast<float>(objects.size()), 0.0f, -100.0f));
    };
    // Items have to stay unmoved for a number of frames before they are found in batchLists[0]; 34
    // frames are enough for that. The driver's calls read afterwards are those of the last frame,
    // which is why eight items give 8 draws and not 34 times as many.
    auto until_static = [&] {
        for (int n = 0; n < 34; ++n) {
            frame();
        }
    };
    for (int n = 0; n < 8; ++n) {
        add();
    }
    until_static();
    ASSERT_EQ(count(view->batchLists[0]), 8);
    EXPECT_EQ(driver()->named("drawSubset").size(), 8u);
    EXPECT_EQ(first_item(entryOf(objects[0]))->mergedHolder, nullptr);

    // The ninth: one merge, one draw per batch and pass under the identity.
    add();
    until_static();
    ASSERT_EQ(count(view->batchLists[0]), 9);
    MeshSection* holder = first_item(entryOf(objects[0]))->mergedHolder;
    ASSERT_NE(holder, nullptr);
    // One subset and one reference per item: the mesh has a single section, so nine items give
    // nine of both.
    EXPECT_EQ(subsets_of(holder), 9);
    EXPECT_EQ(holder->references, 9);
    std::vector<SceneCall> draws = driver()->named("drawSubset");
    ASSERT_EQ(draws.size(), 1u);
    // The merged vertices already carry their items' positions, so the single draw must use a
    // world matrix without translation. Any item's own matrix would shift the whole group.
    EXPECT_EQ(draws[0].matrix.m[0][0], 1.0f);
    EXPECT_EQ(draws[0].matrix.m[3][0], 0.0f);
    // A further frame with nothing changed must not add the items again, which would raise the
    // subset count past 9.
    frame();
    EXPECT_EQ(subsets_of(holder), 9);
    EXPECT_EQ(driver()->named("drawSubset").size(), 1u);

    // A new item joins the same holder.
    add();
    until_static();
    EXPECT_EQ(first_item(entryOf(objects[9]))->mergedHolder, holder);
    EXPECT_EQ(subsets_of(holder), 10);

    // One that moves leaves the holder and is drawn where it is.
    RenderInstanceResource* moved = objects[3];
    // From x = 30, where the fourth object was placed, to 35. No other object stands at 35, so a
    // world matrix with that x can only be the moved item drawn by itself.
    move(moved, 35.0f, 0.0f, -100.0f);
    frame();
    EXPECT_EQ(first_item(entryOf(moved))->mergedHolder, nullptr);
    EXPECT_EQ(holder->references, 9);
    // The holder had ten subsets and loses one. With four vertices an item, the built count below
    // is 36 and no longer 40.
    EXPECT_EQ(subsets_of(holder), 9);
    // Drawn without the moved item's vertices.
    EXPECT_EQ(holder->batches[0]->builtVertices, 9 * 4);
    std::vector<SceneCall> worlds = driver()->named("setWorldMatrix");
    EXPECT_TRUE(std::any_of(worlds.begin(), worlds.end(),
                            [](const SceneCall& c) { return c.matrix.m[3][0] == 35.0f; }));

    // The last item to go releases the holder and its buffers.
    for (RenderInstanceResource* object : objects) {
        delete object;
    }
    // The view drops the entries of deleted objects during a frame, so one has to run before the
    // lists are checked.
    frame();
    EXPECT_TRUE(view->objectEntries.isEmpty());
    rnd_test_wait_for_jobs();
    // The mesh goes after the items that draw it, and the jobs are awaited on both sides, so the
    // buffer count is read once pending work is done.
    delete type->data.mesh.getResource();
    rnd_test_wait_for_jobs();
    EXPECT_EQ(rnd_statistics.vertexBuffers.load(), buffersBefore);
}

// The depths are added as -100, -300, -200, which is neither ascending nor descending, so the
// expected order cannot come from the order of creation or its reverse.
TEST_F(CameraViewLists, BlendedItemsAreDrawnFarthestFirst) {
    ASSERT_NE(cameraView(), nullptr);
    SceneSection blended;
    blended.blended = true;
    ObjectTypeResource* type = objectType(meshOf({blended}));
    for (float z : {-100.0f, -300.0f, -200.0f}) {
        instanceIn(world, type, 0.0f, 0.0f, z);
    }
    frame();
    std::vector<float> depths;
    for (const SceneCall& call : driver()->named("setWorldMatrix")) {
        // Keeps the matrices of the three objects, which all lie at negative z, and drops any
        // recorded with a z of zero or more.
        if (call.matrix.m[3][2] < 0.0f) {
            depths.push_back(call.matrix.m[3][2]);
        }
    }
    EXPECT_EQ(depths, (std::vector<float>{-300.0f, -200.0f, -100.0f}));
}

// Blended lists in each alpha-sort mode, over meshes of small triangles of
// their own vertices at given local depths.
class CameraViewAlpha : public SceneTest {
protected:
    void TearDown() override {
        // The mode is static and would carry over into the next test, so it is put back to 1
        // whatever mode the test ended in.
        CameraView::alphaSortMode = 1;
        SceneTest::TearDown();
    }

    // One blended section: triangle k has vertices 3k to 3k + 2 around
    // (0, 0, depths[k]) in render units.
    MeshResource* layered(const std::vector<float>& depths) {
        SceneSection blended;
        blended.blended = true;
        MeshResource* record = meshOf({blended});
        MeshSection* section = record->data.mesh->sections[0];
        int batch = 0;
        // meshOf() has already given the section a subset. It is removed so that the triangles
        // added below are the section's entire geometry and the triangle counts come out exactly.
        CMS_Removesubset(CMS_Nextsubset(section, &batch, nullptr));
        const int corners = 3 * static_cast<int>(depths.size());
        // Vertices and indices are equal in number because no two triangles share a corner. Two
        // depths give 6 of each.
        MeshSubset* subset = CMS_Addsubset(section, corners, corners, 0);
        const float around[3][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {0.0f, 1.0f}};
        int n = 0;
        if (CMS_Firstvertex(subset) != 0) {
            do {
                section->current = {};
                section->current.position[0] = around[n % 3][0];
                section->current.position[1] = around[n % 3][1];
                // n counts corners over all triangles: n = 4 is corner 1 of triangle 1 and takes
                // depths[1].
                section->current.position[2] = depths[static_cast<std::size_t>(n / 3)];
                section->current.diffuse = 0x80FFFFFFu;
                ++n;
            } while (CMS_Nextvertex(subset) != 0);
        }
        n = 0;
        if (CMS_Firstindex(subset) != 0) {
            do {
                // Each index is its own position, so triangle k starts at index value 3k. The
                // tests rely on this to tell from a recorded index which triangle was drawn.
                section->currentIndex = static_cast<std::uint32_t>(n++);
            } while (CMS_Nextindex(subset) != 0);
        }
        CMS_Build(section, 1);
        return record;
    }

    // The drawSubset calls of one frame of the blended scene list.
    std::vector<SceneCall> drawnInMode(int mode) {
        // Set before the frame, since the frame does the drawing. A single pass keeps one recorded
        // drawSubset per actual draw.
        CameraView::alphaSortMode = mode;
        driver()->passes = 1;
        frame();
        return driver()->named("drawSubset");
    }
};

TEST_F(CameraViewAlpha, EachModeHasItsOrder) {
    ASSERT_NE(cameraView(), nullptr);
    // Each object's triangles lie 50 units before and behind it, so the
    // triangles of the two objects interleave in depth.
    ObjectTypeResource* type = objectType(layered({50.0f, -50.0f}));
    instanceIn(world, type, 0.0f, 0.0f, -200.0f);
    instanceIn(world, type, 0.0f, 0.0f, -220.0f);
    frame();
    ASSERT_EQ(count(view->drawLists[3]), 2);
    std::vector<float> listOrder;
    for (DrawItem* item : items_of(view->drawLists[3])) {
        listOrder.push_back(item->skinMatrix(0).m[3][2]);
    }
    // Mode 0 shows only where the list is not already farthest first.
    ASSERT_NE(listOrder, (std::vector<float>{-220.0f, -200.0f}));

    // The objects column stays empty for mode 0, where the order read from the list is expected
    // instead. Modes 0 and 1 draw whole objects of two triangles; mode 2 splits them here, as the
    // depths of the two objects alternate. Local depth -50 belongs to triangle 1, whose first
    // index is 3, hence 3, 3 and then 0, 0.
    static const struct {
        int mode;
        bool listOrder;
        std::vector<float> objects;    // the world matrix's z of each draw
        std::vector<int> triangles;    // triangles of each draw
        std::vector<std::uint16_t> at; // the first index of each draw's triangles
    } rows[] = {
        {0, true, {}, {2, 2}, {}},
        {1, false, {-220.0f, -200.0f}, {2, 2}, {}},
        // Farthest first: -270 and -250, then -170 and -150.
        {2, false, {-220.0f, -200.0f, -220.0f, -200.0f}, {1, 1, 1, 1}, {3, 3, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        std::vector<SceneCall> draws = drawnInMode(row.mode);
        std::vector<float> objects;
        std::vector<int> triangles;
        std::vector<std::uint16_t> at;
        for (const SceneCall& call : draws) {
            objects.push_back(call.matrix.m[3][2]);
            triangles.push_back(call.index);
            // Only mode 2 draws from the shared sort buffer; the other modes must use a different
            // index buffer.
            EXPECT_EQ(call.buffer == CameraView::sortIndices, row.mode == 2);
            if (row.mode == 2) {
                ASSERT_EQ(call.indices.size(), 3u);
                EXPECT_EQ(call.indices[1], call.indices[0] + 1);
                EXPECT_EQ(call.indices[2], call.indices[0] + 2);
                at.push_back(call.indices[0]);
            }
        }
        EXPECT_EQ(objects, row.listOrder ? listOrder : row.objects);
        EXPECT_EQ(triangles, row.triangles);
        EXPECT_EQ(at, row.at);
    }
}

TEST_F(CameraViewAlpha, TriangleRunsHoldAtMost333AndKeepTheOverrides) {
    ASSERT_NE(cameraView(), nullptr);
    std::vector<float> depths;
    for (int n = 0; n < 400; ++n) {
        // Depths cycle through -10 to 9, each occurring 20 times in the 400 triangles, so the mesh
        // order is far from sorted and a run has to gather triangles from all over it.
        depths.push_back(static_cast<float>(n % 20) - 10.0f);
    }
    MeshResource* mesh = layered(depths);
    ObjectTypeResource* tinted =
        objectType(mesh, RES_OBJECT_TINT_ALT | static_cast<std::int32_t>(RND_ITEM_TINT_FIRST));
    auto* object = instanceIn(world, tinted, 0.0f, 0.0f, -200.0f);
    object->data.colour = static_cast<std::int32_t>(0x80102030u);
    frame();
    MaterialState& state = mesh->data.mesh->sections[0]->state;
    const MaterialState before = state;

    std::vector<SceneCall> draws = drawnInMode(2);
    ASSERT_EQ(draws.size(), 2u);
    // All triangles belong to one item, so the split comes from the run length alone: 400 - 333 =
    // 67.
    EXPECT_EQ(draws[0].index, 333);
    EXPECT_EQ(draws[1].index, 67);
    // Each run draws with the item's tint, the second as the first.
    std::vector<SceneCall> passes = driver()->named("beginMaterialPass");
    ASSERT_EQ(passes.size(), 2u);
    for (const SceneCall& pass : passes) {
        EXPECT_NEAR(pass.colour[0], 0x10 / 255.0f, 1e-6f);
        EXPECT_NEAR(pass.colour[2], 0x30 / 255.0f, 1e-6f);
    }
    EXPECT_EQ(state.flags, before.flags);
    EXPECT_TRUE(std::equal(state.diffuse, state.diffuse + 4, before.diffuse));
    // Farthest first across the runs: the first run starts at the deepest
    // triangles (local depth -10), the second ends at the nearest (+9).
    EXPECT_EQ(depths[draws[0].indices[0] / 3u], -10.0f);
    // The last of 67 triangles is number 66, whose first index sits at 3 * 66 = 198. Dividing an
    // index value by 3 gives the triangle, and so its depth.
    EXPECT_EQ(depths[draws[1].indices[3 * 66] / 3u], 9.0f);
}

// Two texts of different fonts must give a flush before each font change and one more at the end,
// so that text gathered under one font is out before the next is set.
TEST_F(CameraViewLists, TextChangesFontAndFlushesAfterTheLast) {
    ASSERT_NE(cameraView(), nullptr);
    static char first[] = "first";
    static char second[] = "second";
    MeshResource* fontA = meshOf({{}});
    MeshResource* fontB = meshOf({{}});
    ObjectTypeResource* typeA = objectType(fontA, RES_OBJECT_TEXT);
    ObjectTypeResource* typeB = objectType(fontB, RES_OBJECT_TEXT);
    auto* a = instanceIn(world, typeA, 20.0f, 30.0f, -100.0f);
    a->data.text = first;
    auto* b = instanceIn(world, typeB, 0.0f, 0.0f, -100.0f);
    b->data.text = second;
    b->data.textFlags = 2;
    frame();
    driver()->draws.clear();
    view->drawTextList(view->drawLists[4]);

    std::vector<std::string> names;
    for (const std::string& name : driver()->drawNames()) {
        // Other calls may stand between these three; just their order relative to each other is
        // checked.
        if (name == "flushText" || name == "setFont" || name == "drawTextNormalised") {
            names.push_back(name);
        }
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"flushText", "setFont", "drawTextNormalised", "flushText",
                                        "setFont", "drawTextNormalised", "flushText"}));
    std::vector<SceneCall> texts = driver()->named("drawTextNormalised");
    ASSERT_EQ(texts.size(), 2u);
    // The larger type id first.
    const bool bFirst = typeB->id > typeA->id;
    // The order depends on the type ids, so the expectations are picked by comparing them and hold
    // whichever type got the larger id.
    const SceneCall& projected = texts[bFirst ? 0 : 1];
    const SceneCall& plain = texts[bFirst ? 1 : 0];
    EXPECT_EQ(projected.text, "second");
    // Projected: straight ahead is the centre of the screen.
    EXPECT_NEAR(projected.x, 0.0f, 1e-5f);
    EXPECT_NEAR(projected.y, 0.0f, 1e-5f);
    EXPECT_EQ(plain.text, "first");
    // Unprojected text takes its place from the object's position, divided by ten: (20, 30)
    // becomes (2, 3).
    EXPECT_FLOAT_EQ(plain.x, 2.0f);
    EXPECT_FLOAT_EQ(plain.y, 3.0f);
    std::vector<SceneCall> fonts = driver()->named("setFont");
    ASSERT_EQ(fonts.size(), 2u);
    // A font is recognised by the vertex buffer of its mesh's first batch, which is what setFont
    // records.
    const void* bFont = fontB->data.mesh->sections[0]->batches[0]->vertexBuffer;
    const void* aFont = fontA->data.mesh->sections[0]->batches[0]->vertexBuffer;
    EXPECT_EQ(fonts[0].buffer, bFirst ? bFont : aFont);
    EXPECT_EQ(fonts[1].buffer, bFirst ? aFont : bFont);
}

// One batch is drawn twice: first under the identity, then under the object's own matrix, seen
// here by its x of 40.
TEST_F(CameraViewLists, ParticlesDrawTwicePerBatchOnlyWithParticles) {
    ASSERT_NE(cameraView(), nullptr);
    MeshResource* mesh = meshOf({{}});
    auto* object = instanceIn(world, objectType(mesh, RES_OBJECT_PARTICLE), 40.0f, 0.0f, -100.0f);
    auto* emitter = new ParticleEmitter(4, 1.0f, 2.0f, 0, 0, 0.0f);
    object->data.emitter = emitter;
    Particle* particle = emitter->addParticle();
    ASSERT_NE(particle, nullptr);
    // Advancing by zero time makes the emitter's section without ageing the particle just added.
    // The frame needs that section to draw from.
    emitter->advance(mesh->data.mesh, 0.0f);
    ASSERT_NE(emitter->section, nullptr);
    frame();
    std::vector<SceneCall> drawn = driver()->named("drawParticles");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].index, 1);
    EXPECT_EQ(drawn[0].matrix.m[0][0], 1.0f);
    EXPECT_EQ(drawn[0].matrix.m[3][0], 0.0f);
    EXPECT_EQ(drawn[1].matrix.m[3][0], 40.0f);
    ASSERT_NE(entryOf(object), nullptr);
    // The item must refer to the emitter's section and not to the one in the mesh it was made
    // from.
    EXPECT_EQ(first_item(entryOf(object))->section, emitter->section);

    // The section still exists, so it is the count of zero that must keep the batch from being
    // drawn.
    emitter->count = 0;
    frame();
    EXPECT_TRUE(driver()->named("drawParticles").empty());
}

} // namespace
