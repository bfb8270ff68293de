// Shadow entries: the (group, light) pairs of shadow casters, their shadow
// maps, and the receivers drawn again under them.

#include "platform/sys_memory.h"
#include "render/CameraView.h"
#include "render/MeshBatch.h"
#include "render/MeshSubset.h"
#include "render/ShadowEntry.h"
#include "render/rnd_settings.h"
#include "tests/fixtures/instance_data_writer.h"
#include "tests/render/SceneTest.h"

#include <cmath>
#include <cstring>

namespace {

TEST(ShadowEntryNumbers, DetailAndExtent) {
    static const struct {
        const char* name;
        float radius;
        Vector3 centre;
        float cotangent;
        float detail;
    } details[] = {
        {"r cot / distance", 1.0f, {0.0f, 0.0f, -10.0f}, 1.0f, 0.1f},
        {"at a narrower angle", 1.0f, {0.0f, 6.0f, -8.0f}, 2.0f, 0.2f},
        {"clamped to 1", 5.0f, {0.0f, 0.0f, -2.0f}, 1.0f, 1.0f},
        {"within 0.1 squared of the camera", 0.01f, {0.0f, 0.0f, -0.3f}, 1.0f, 1.0f},
    };
    for (const auto& row : details) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(rnd_shadow_detail_of(row.radius, row.centre, {}, row.cotangent), row.detail,
                    1e-5f);
    }
    // r x 10 x s / (s - 2): the map's border pixel stays outside.
    EXPECT_NEAR(rnd_shadow_extent(2.0f, 512), 20.0f * 512.0f / 510.0f, 1e-4f);
    EXPECT_NEAR(rnd_shadow_extent(1.0f, 4), 20.0f, 1e-5f);
    // No room for a map at all: none is rendered.
    for (int size : {2, 1, 0, -8}) {
        EXPECT_EQ(rnd_shadow_extent(1.0f, size), 0.0f) << size;
    }
}

class ShadowScene : public SceneTest {
protected:
    ShadowScene() { shadowsAtStart = 1; }
    void SetUp() override {
        SceneTest::SetUp();
        savedDetail = rnd_shadow_detail;
        rnd_shadow_detail = 0.05f;
        ASSERT_NE(cameraView(), nullptr);
        ASSERT_NE(rnd_system.shadowTexture(0), nullptr);
        sun = instanceIn(world, lightType(D3DLIGHT_DIRECTIONAL, {0.0f, -2.0f, 0.0f}), 0.0f, 0.0f,
                         0.0f);
        casterType = objectType(meshOf({{}}, 1.0f), RES_OBJECT_CASTS_SHADOWS);
    }
    void TearDown() override {
        rnd_shadow_detail = savedDetail;
        SceneTest::TearDown();
        rnd_shadows = 0;
    }

    RenderInstanceResource* caster(float x, float z, std::uint32_t group,
                                   Resource* type = nullptr) {
        RenderInstanceResource* made =
            instanceIn(world, type != nullptr ? type : casterType, x, 0.0f, z);
        made->data.shadowGroup = group;
        return made;
    }
    std::size_t calls(const char* name) const { return driver()->named(name).size(); }
    ShadowEntry* firstShadow() const {
        return static_cast<ShadowEntry*>(view->shadowEntries.first());
    }
    // The names of the shadow slots and of the blending around the draws,
    // in order, from the first shadow slot on.
    std::vector<std::string> shadowOrder() const {
        std::vector<std::string> out;
        for (const std::string& name : driver()->drawNames()) {
            if (name.find("Shadow") != std::string::npos) {
                out.push_back(name);
            }
        }
        return out;
    }

    Resource* sun = nullptr;
    ObjectTypeResource* casterType = nullptr;
    float savedDetail = 0.0f;
};

TEST_F(ShadowScene, CastersOfOneGroupShareOneEntryAndOneShadowMap) {
    caster(-10.0f, -100.0f, 3);
    caster(10.0f, -100.0f, 3);
    caster(0.0f, -120.0f, 0); // group 0 makes no pair
    frame();
    frame();
    ASSERT_EQ(count(view->shadowEntries), 1);
    EXPECT_EQ(view->shadowIndex.size(), 1);
    ShadowEntry* shadow = firstShadow();
    EXPECT_EQ(shadow->group, 3u);
    EXPECT_EQ(shadow->lightId, sun->id);
    EXPECT_EQ(shadow->casters.size(), 2u);
    EXPECT_EQ(shadowOrder(), (std::vector<std::string>{"setupShadowProjection", "beginShadowRender",
                                                       "drawShadowCaster", "drawShadowCaster",
                                                       "endShadowRender"}));
    std::vector<SceneCall> draws = driver()->named("drawShadowCaster");
    EXPECT_EQ(draws[0].index, 1);
    EXPECT_EQ(draws[1].index, 0);
    // Each caster drawn from its place relative to the casters' centre.
    const Vector3& c = shadow->bound.center;
    EXPECT_NEAR(draws[0].x, -10.0f - c.x * 10.0f, 1e-3f);
    EXPECT_NEAR(draws[1].x, 10.0f - c.x * 10.0f, 1e-3f);
    EXPECT_NEAR(draws[0].matrix.m[3][0], -10.0f, 1e-4f);

    // The projection: the light's direction normalised, the centre x 10 and
    // the extent of the casters' radius.
    SceneCall setup = driver()->named("setupShadowProjection")[0];
    EXPECT_NEAR(setup.second.m[0][1], -1.0f, 1e-6f);
    EXPECT_NEAR(setup.second.m[1][0], c.x * 10.0f, 1e-3f);
    EXPECT_NEAR(setup.second.m[1][2], c.z * 10.0f, 1e-3f);
    EXPECT_NEAR(c.z, -10.0f, 1e-3f);
    EXPECT_GT(shadow->bound.extent.x, 1.0f);
    EXPECT_NEAR(setup.x, shadow->bound.extent.x * 10.0f * 512.0f / 510.0f, 1e-3f);

    // Another group: its own entry, the other shadow texture.
    caster(0.0f, -90.0f, 4);
    frame();
    frame();
    EXPECT_EQ(count(view->shadowEntries), 2);
    EXPECT_EQ(view->shadowIndex.size(), 2);
    std::vector<SceneCall> setups = driver()->named("setupShadowProjection");
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_NE(setups[0].buffer, setups[1].buffer);
    EXPECT_TRUE(setups[0].buffer == rnd_system.shadowTexture(0) ||
                setups[0].buffer == rnd_system.shadowTexture(1));
}

TEST_F(ShadowScene, DeadCastersAreRemovedAndAnEntryWithoutCastersGoes) {
    RenderInstanceResource* a = caster(-10.0f, -100.0f, 3);
    RenderInstanceResource* b = caster(10.0f, -100.0f, 3);
    frame();
    frame();
    ShadowEntry* shadow = firstShadow();
    ASSERT_NE(shadow, nullptr);
    ASSERT_EQ(shadow->casters.size(), 2u);

    // One changes its group: dead in its old entry, a caster of the new one.
    a->data.shadowGroup = 5;
    frame();
    frame();
    EXPECT_EQ(count(view->shadowEntries), 2);
    EXPECT_EQ(shadow->casters.size(), 1u);

    // One's entry is deleted by the walk (it leaves the view): its record dies.
    b->bound = sphere(0.0f, 0.0f, 5000.0f, 1.0f);
    frame();
    frame();
    // The group-3 entry lost its last caster and went, index and all.
    EXPECT_EQ(count(view->shadowEntries), 1);
    EXPECT_EQ(view->shadowIndex.size(), 1);
    EXPECT_EQ(view->shadowIndex.find(3, sun->id), nullptr);
    EXPECT_NE(view->shadowIndex.find(5, sun->id), nullptr);

    // The light leaves the view: every caster is dead, the entry goes.
    static_cast<InstanceResource*>(sun)->bound = sphere(0.0f, 0.0f, 5000.0f, 1.0f);
    frame();
    frame();
    EXPECT_EQ(count(view->shadowEntries), 0);
    EXPECT_EQ(view->shadowIndex.size(), 0);
}

TEST_F(ShadowScene, WithShadowsOffThePairsAreMadeAndNoShadowSlotIsCalled) {
    rnd_shadows = 0;
    caster(-10.0f, -100.0f, 3);
    frame();
    frame();
    EXPECT_EQ(count(view->shadowEntries), 1);
    EXPECT_EQ(view->shadowIndex.size(), 1);
    EXPECT_TRUE(shadowOrder().empty());
    rnd_shadows = 1;
    frame();
    EXPECT_EQ(calls("setupShadowProjection"), 1u);
}

TEST_F(ShadowScene, AShadowSizeOfTwoOrLessRendersNoMap) {
    caster(-10.0f, -100.0f, 3);
    frame();
    for (int size : {2, 1}) {
        rnd_shadow_size = size;
        frame();
        EXPECT_TRUE(shadowOrder().empty()) << size;
    }
    rnd_shadow_size = 512;
    frame();
    EXPECT_EQ(calls("drawShadowCaster"), 1u);
}

// One vertex-colour quad record as the "POLY" chunk holds it: a floor of
// 2 x 2 m at (x, z), or a fan of n vertices for the counts.
std::vector<std::uint8_t> floor_record(InstanceDataWriter& w, std::uint32_t section, int n, float x,
                                       float z) {
    w.u32(section);
    w.u32(static_cast<std::uint32_t>(n));
    w.u32(static_cast<std::uint32_t>(n - 2));
    for (int i = 0; i < n; ++i) {
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const float* at = corners[i % 4];
        for (float f : {x + at[0] * 20.0f, -0.1f, z + at[1] * 20.0f, 0.0f, 1.0f, 0.0f}) {
            w.f32(f);
        }
        w.u32(0xFFFFFFFFu);
        w.u32(0);
        for (int k = 0; k < 6; ++k) {
            w.f32(0.0f);
        }
    }
    for (int i = 1; i + 1 < n; ++i) {
        w.u32(0);
        w.u32(static_cast<std::uint32_t>(i));
        w.u32(static_cast<std::uint32_t>(i + 1));
    }
    return w.bytes;
}

void give_polygons(GameInstanceResource* holder, const std::vector<std::uint8_t>& bytes,
                   std::uint32_t records) {
    GameInstanceData& data = holder->data;
    data.polygons = static_cast<std::uint8_t*>(sys_alloc(static_cast<int>(bytes.size())));
    std::memcpy(data.polygons, bytes.data(), bytes.size());
    data.polygonBytes = static_cast<std::uint32_t>(bytes.size());
    data.polygonCount = records;
}

TEST_F(ShadowScene, ReceiversAreDrawnAgainUnderTheCasters) {
    caster(0.0f, -100.0f, 3);
    // An object receiver under the casters and one far from them.
    MeshResource* groundMesh = meshOf({{}}, 1.0f);
    ObjectTypeResource* receiving = objectType(groundMesh, RES_OBJECT_RECEIVES_SHADOWS);
    instanceIn(world, receiving, 0.0f, -10.0f, -100.0f);
    instanceIn(world, receiving, 0.0f, -10.0f, 900.0f);
    // A polygon receiver under them.
    GameInstanceResource* floor = gameNode(world, 0, sphere(0.0f, 0.0f, -10.0f, 5.0f));
    // Its owner has no world mesh for the view's own polygon entry, whose
    // retirement would unload it.
    floor->flags |= RIF_UNREPRODUCABLE;
    InstanceDataWriter w;
    floor_record(w, 0, 4, 0.0f, -10.0f);
    give_polygons(floor, floor_record(w, 0, 4, 0.0f, -10.0f), 2);
    // Entries, then the pair and its receivers, then the receivers built.
    frame();
    frame();
    frame();
    ShadowEntry* shadow = firstShadow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(count(shadow->objectReceivers), 1);
    ASSERT_EQ(count(shadow->polyReceivers), 1);

    // Polygon receivers: one subset of both records, the second's indices
    // shifted by the first's vertices, in white at alpha 0.5.
    auto* receiver = static_cast<ShadowPolyReceiver*>(shadow->polyReceivers.first());
    ASSERT_EQ(receiver->subsets.size(), 1u);
    MeshSubset* subset = receiver->subsets[0];
    EXPECT_EQ(subset->vertexCount, 8);
    EXPECT_EQ(subset->indexCount, 12);
    EXPECT_EQ(subset->tag, 0u);
    EXPECT_EQ(rnd_subset_index(subset, 6), 4u);
    EXPECT_EQ(rnd_subset_index(subset, 8), 6u);
    EXPECT_EQ(shadow->receiverSection->format, RND_VF_PLAIN);
    EXPECT_EQ(shadow->receiverSection->material.diffuse[3], 0.5f);
    ASSERT_EQ(CMS_Seekvertex(subset, 0, 1), 1);
    EXPECT_FLOAT_EQ(shadow->receiverSection->current.position[0], 200.0f);
    EXPECT_FLOAT_EQ(shadow->receiverSection->current.position[2], -300.0f);

    // After the shadow map: the object receiver untextured, blended, then
    // the polygons with the receiver shader under the identity, blended.
    const DrawBatch* ground = &groundMesh->data.mesh->sections[0]->drawLink;
    const DrawBatch* polygons = &shadow->receiverSection->drawLink;
    std::vector<std::string> order;
    bool afterMap = false;
    for (const SceneCall& call : driver()->draws) {
        if (call.name == "endShadowRender") {
            afterMap = true;
        }
        if (afterMap && call.name == "drawSubset" && call.batch == ground) {
            order.push_back("object receiver");
            EXPECT_EQ(call.batch->material->textures[RND_SLOT_BASE], nullptr);
        }
        if (afterMap && call.name == "drawSubset" && call.batch == polygons) {
            order.push_back("polygon receiver");
            EXPECT_EQ(call.batch->material->shader, RND_SHADER_SHADOW_RECEIVER);
            EXPECT_EQ(std::memcmp(&call.matrix, &rnd_system.identity(), sizeof(Matrix4)), 0);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"object receiver", "polygon receiver"}));

    // The casters far away: their projected size falls below "shadow_detail"
    // and the polygon receivers go.
    for (T_ListNode* node = view->objectEntries.first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<ObjectEntry*>(node);
        if (entry->type.id() == casterType->id) {
            auto* far = static_cast<RenderInstanceResource*>(entry->instance.getResource());
            move(far, 0.0f, 0.0f, -1400.0f);
            far->bound = sphere(0.0f, 0.0f, -140.0f, 1.0f);
        }
    }
    frame();
    frame();
    ASSERT_NE(firstShadow(), nullptr);
    EXPECT_LT(firstShadow()->detail, 0.05f);
    EXPECT_EQ(count(firstShadow()->polyReceivers), 0);
}

TEST_F(ShadowScene, APointLightRendersNoMapAndStillDrawsItsReceivers) {
    Resource* lamp = instanceIn(world, lightType(D3DLIGHT_POINT), 0.0f, 0.0f, 0.0f);
    static_cast<InstanceResource*>(sun)->bound = sphere(0.0f, 0.0f, 5000.0f, 1.0f);
    caster(0.0f, -100.0f, 3);
    MeshResource* groundMesh = meshOf({{}}, 1.0f);
    instanceIn(world, objectType(groundMesh, RES_OBJECT_RECEIVES_SHADOWS), 0.0f, -10.0f, -100.0f);
    frame();
    frame();
    ASSERT_EQ(count(view->shadowEntries), 1);
    EXPECT_EQ(firstShadow()->lightId, lamp->id);
    EXPECT_TRUE(shadowOrder().empty());
    const DrawBatch* ground = &groundMesh->data.mesh->sections[0]->drawLink;
    int drawn = 0;
    for (const SceneCall& call : driver()->named("drawSubset")) {
        drawn += call.batch == ground ? 1 : 0;
    }
    // Once in the scene, once as a receiver.
    EXPECT_EQ(drawn, 2);
}

TEST_F(ShadowScene, PolygonReceiversStartANewSubsetBeforePassing65536Vertices) {
    ShadowEntry shadow(nullptr, 1);
    GameInstanceResource* holder = gameNode(world, 0, sphere(0.0f, 0.0f, -10.0f, 5.0f));
    InstanceDataWriter w;
    floor_record(w, 0, 40000, 0.0f, 0.0f);
    floor_record(w, 0, 30000, 0.0f, 0.0f);
    floor_record(w, 0, 65537, 0.0f, 0.0f); // no 16-bit index reaches its end
    give_polygons(holder, floor_record(w, 0, 3, 0.0f, 0.0f), 4);
    ResourceRef none;
    auto* receiver = new ShadowPolyReceiver(holder, none);
    shadow.polyReceivers.append(receiver);
    receiver->instanceData = &holder->data;
    shadow.buildPolyReceiver(receiver);
    ASSERT_EQ(receiver->subsets.size(), 2u);
    EXPECT_EQ(receiver->subsets[0]->vertexCount, 40000);
    // The second starts afresh: its first record's indices are not shifted.
    EXPECT_EQ(receiver->subsets[1]->vertexCount, 30003);
    EXPECT_EQ(rnd_subset_index(receiver->subsets[1], 2), 2u);
    EXPECT_EQ(rnd_subset_index(receiver->subsets[1], 3 * 29998), 30000u);
    // Built once.
    shadow.buildPolyReceiver(receiver);
    EXPECT_EQ(receiver->subsets.size(), 2u);
    CMS_Build(shadow.receiverSection, 0);
    for (int b = 0; b < shadow.receiverSection->batchCount; ++b) {
        EXPECT_LE(shadow.receiverSection->batches[b]->countedVertices, RND_BATCH_MOST_VERTICES);
    }
    EXPECT_TRUE(shadow.receiverSection->pending.isEmpty());
}

} // namespace
