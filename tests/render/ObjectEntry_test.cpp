#include "render/ObjectEntry.h"

#include "render/DrawItem.h"
#include "resources/TextureResource.h"
#include "resources/res_create.h"
#include "tests/render/SceneTest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using ObjectEntryUpdate = SceneTest;

int item_count(ObjectEntry* entry) {
    int n = 0;
    for (DualListNode* node = entry->items.first(1); node != nullptr; node = node->next(1)) {
        ++n;
    }
    return n;
}

DrawItem* first_item(ObjectEntry* entry) {
    return static_cast<DrawItem*>(entry->items.first(1));
}

TEST_F(ObjectEntryUpdate, TheUpdateDecidesDeadHiddenOrDrawable) {
    ASSERT_NE(cameraView(), nullptr);
    {
        // Without handles the entry is dead.
        ResourceRef none;
        ObjectEntry entry(none, none, view);
        EXPECT_EQ(entry.update(view, nullptr), RND_ENTRY_RESULT_DEAD);
        EXPECT_EQ(entry.flags & (RND_ENTRY_DEAD | RND_ENTRY_HIDDEN),
                  RND_ENTRY_DEAD | RND_ENTRY_HIDDEN);
    }
    MeshResource* mesh = meshOf({{}, {}});
    ObjectTypeResource* type = objectType(mesh);
    Resource* plain = instanceIn(world, type, 0.0f, 0.0f, -100.0f);
    Resource* invisible = instanceIn(world, type, 10.0f, 0.0f, -100.0f);
    invisible->flags |= RIF_INVISIBLE;
    ObjectTypeResource* missingType = objectType(mesh);
    Resource* typeNotLoaded = instanceIn(world, missingType, 20.0f, 0.0f, -100.0f);
    Resource* particles =
        instanceIn(world, objectType(mesh, RES_OBJECT_PARTICLE), 30.0f, 0.0f, -100.0f);
    ResourceRef particleHandle;
    particleHandle.bind(particles);
    frame();
    unload(missingType);
    frame();

    ObjectEntry* drawn = entryOf(plain);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(item_count(drawn), 2);
    EXPECT_EQ(drawn->flags & RND_ENTRY_HIDDEN, 0u);

    // Owner-hidden: kept, no items, half its weight loaded.
    ObjectEntry* hidden = entryOf(invisible);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(item_count(hidden), 0);
    EXPECT_GT(hidden->weight, 0.0f);
    EXPECT_FLOAT_EQ(hidden->loaded, hidden->weight * 0.5f);

    // Missing type data: hidden for the frame, not dead.
    ObjectEntry* waiting = entryOf(typeNotLoaded);
    ASSERT_NE(waiting, nullptr);
    EXPECT_NE(waiting->flags & RND_ENTRY_HIDDEN, 0u);
    EXPECT_EQ(waiting->flags & RND_ENTRY_DEAD, 0u);
    // Its items went with it: they point into data that may go.
    EXPECT_EQ(item_count(waiting), 0);

    // A particle instance without its emitter went in its first frame.
    EXPECT_EQ(particleHandle.getResource(), nullptr);
    EXPECT_EQ(count(view->objectEntries), 3);

    // A replaced mesh is rebound and its items rebuilt in that frame.
    MeshResource* other = meshOf({{}, {}, {}});
    type->data.mesh.bind(other);
    frame();
    EXPECT_EQ(drawn->mesh.id(), other->id);
    EXPECT_EQ(item_count(drawn), 3);
    EXPECT_EQ(first_item(drawn)->section, other->data.mesh->sections[0]);
}

TEST_F(ObjectEntryUpdate, AnUnchangedInstanceTurnsStaticAndMovingReturnsIt) {
    ASSERT_NE(cameraView(), nullptr);
    auto* object = instanceIn(world, objectType(meshOf({{}, {true}})), 0.0f, 0.0f, -100.0f);
    frame();
    ObjectEntry* entry = entryOf(object);
    ASSERT_NE(entry, nullptr);
    const std::uint32_t created = world_frame_counter;
    while (world_frame_counter < created + RND_STATIC_FRAMES) {
        frame();
    }
    // 32 frames without a change are not enough.
    EXPECT_EQ(entry->flags & RND_ENTRY_STATIC, 0u);
    EXPECT_EQ(count(view->drawLists[2]), 1);
    frame();
    EXPECT_NE(entry->flags & RND_ENTRY_STATIC, 0u);
    // Its opaque normal item joins the batch list; the blended one stays.
    EXPECT_EQ(count(view->batchLists[0]), 1);
    EXPECT_EQ(count(view->drawLists[2]), 0);
    EXPECT_EQ(count(view->drawLists[3]), 1);

    // Moved: back to list 2, drawn where it is now.
    move(object, 5.0f, 0.0f, -100.0f);
    frame();
    EXPECT_EQ(entry->flags & RND_ENTRY_STATIC, 0u);
    EXPECT_EQ(count(view->batchLists[0]), 0);
    EXPECT_EQ(count(view->drawLists[2]), 1);
    std::vector<SceneCall> worlds = driver()->named("setWorldMatrix");
    bool drawnThere = false;
    for (const SceneCall& call : worlds) {
        drawnThere = drawnThere || call.matrix.m[3][0] == 5.0f;
    }
    EXPECT_TRUE(drawnThere);
}

TEST_F(ObjectEntryUpdate, ItemsTakeClassListAndTintFromTheirType) {
    ASSERT_NE(cameraView(), nullptr);
    static const struct {
        std::int32_t typeFlags;
        bool blendedSection;
        std::int32_t itemClass;
        int list;
        bool tinted;
    } rows[] = {
        {0, false, RND_CLASS_NORMAL, 2, false},
        {0, true, RND_CLASS_NORMAL, 3, false},
        {RES_OBJECT_NEVER_BLENDED, true, RND_CLASS_NORMAL, 2, false},
        {RES_OBJECT_BACKGROUND, false, RND_CLASS_BACKGROUND, 0, false},
        {RES_OBJECT_BACKGROUND, true, RND_CLASS_BACKGROUND, 1, false},
        {RES_OBJECT_TEXT, false, RND_CLASS_TEXT, 4, false},
        {RES_OBJECT_NO_VIEW_LIST, true, RND_CLASS_FOUR, 9, false},
        {RES_OBJECT_TINT, false, RND_CLASS_NORMAL, 2, true},
        {RES_OBJECT_TINT_ALT, false, RND_CLASS_NORMAL, 2, true},
    };
    std::vector<RenderInstanceResource*> made;
    for (const auto& row : rows) {
        SceneSection section;
        section.blended = row.blendedSection;
        auto* object = instanceIn(world, objectType(meshOf({section}), row.typeFlags),
                                  static_cast<float>(made.size()), 0.0f, -100.0f);
        object->data.colour = static_cast<std::int32_t>(0x80FF4000u);
        made.push_back(object);
    }
    frame();
    for (std::size_t n = 0; n < made.size(); ++n) {
        SCOPED_TRACE(n);
        ObjectEntry* entry = entryOf(made[n]);
        ASSERT_NE(entry, nullptr);
        DrawItem* item = first_item(entry);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->materialClass, rows[n].itemClass);
        EXPECT_EQ(item->materialClass * 2 + item->blended, rows[n].list);
        EXPECT_EQ(item->packedTint, rows[n].tinted ? 0x80FF4000u : 0u);
        bool listed = false;
        for (DualListNode* node = view->drawLists[rows[n].list].first(0); node != nullptr;
             node = node->next(0)) {
            listed = listed || node == item;
        }
        EXPECT_TRUE(listed);
    }

    // setTint clamps each channel and packs ARGB.
    DrawItem* item = first_item(entryOf(made[0]));
    item->setTint(2.0f, -1.0f, 0.5f, 1.0f);
    EXPECT_EQ(item->tint[0], 1.0f);
    EXPECT_EQ(item->tint[1], 0.0f);
    EXPECT_EQ(item->packedTint, 0xFFFF0080u);
}

TEST_F(ObjectEntryUpdate, MatricesComeFromTheBones) {
    ASSERT_NE(cameraView(), nullptr);
    // One bone: bone matrix 0 is its world matrix.
    auto* single = instanceIn(world, objectType(meshOf({{}})), 3.0f, 0.0f, -100.0f);
    // Three bones: "bone00" is the world matrix, the mesh's bone names pick
    // the rest. Sections name bones 1 and 2 (skinned, two matrices), three
    // bones, and bones the entry does not have.
    SceneSection two;
    two.bones[0] = 1;
    two.bones[1] = 2;
    SceneSection three;
    three.bones[0] = 0;
    three.bones[1] = 1;
    three.bones[2] = 2;
    SceneSection beyond;
    beyond.bones[0] = 40;
    beyond.bones[1] = -7;
    MeshResource* mesh = meshOf({two, three, beyond});
    mesh->data.boneCount = 3;
    mesh->data.bones = new MeshBone[3];
    std::snprintf(mesh->data.bones[0].name, 32, "bone00");
    std::snprintf(mesh->data.bones[1].name, 32, "bone02\r\n");
    std::snprintf(mesh->data.bones[2].name, 32, "nosuchbone");
    auto* multi = instanceIn(world, objectType(mesh), 0.0f, 0.0f, -100.0f, 3);
    RenderInstanceData& data = multi->data;
    int n = 0;
    for (RenderBone* bone = data.firstBone(); bone != nullptr;
         bone = RenderInstanceData::nextBone(bone), ++n) {
        bone->world = placement(0.0f, 0.0f, 10.0f * static_cast<float>(n), 0.0f, -100.0f);
    }
    // A mapping of another mesh: the names decide.
    data.meshId = 1;
    data.meshBoneCount = 3;
    data.meshBoneMap = new std::uint32_t[3]{0, 0, 0};
    ResourceRef none;
    data.addAnimation(none);
    frame();

    ObjectEntry* one = entryOf(single);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->boneMatrices[0].m[3][0], 3.0f);
    ObjectEntry* entry = entryOf(multi);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->world.m[3][0], 0.0f);
    EXPECT_EQ(entry->boneMatrices[0].m[3][0], 0.0f);
    EXPECT_EQ(entry->boneMatrices[1].m[3][0], 20.0f);
    EXPECT_EQ(entry->boneMatrices[2].m[3][0], 0.0f); // identity: no such bone
    EXPECT_EQ(entry->boneMatrices[2].m[3][2], 0.0f);

    std::vector<int> counts;
    for (DualListNode* node = entry->items.first(1); node != nullptr; node = node->next(1)) {
        counts.push_back(static_cast<DrawItem*>(node)->matrixCount);
    }
    // A section naming no valid bone draws with bone matrix 0.
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 1}));

    // Skinned: each blend matrix times the world matrix.
    std::vector<SceneCall> blends = driver()->named("setBlendMatrices2");
    ASSERT_FALSE(blends.empty());
    EXPECT_EQ(blends[0].matrix.m[3][0], 20.0f);
    EXPECT_EQ(blends[0].second.m[3][0], 0.0f);
    EXPECT_EQ(blends[0].matrix.m[3][2], -200.0f);
    EXPECT_EQ(blends[0].second.m[3][2], -100.0f);
    EXPECT_FALSE(driver()->named("setBlendMatrices3").empty());
    std::vector<std::string> names = driver()->drawNames();
    auto at = std::find(names.begin(), names.end(), "setBlendMatrices2");
    ASSERT_NE(at, names.end());
    ASSERT_LT(at + 2, names.end());
    EXPECT_EQ(*(at + 1), "drawSubset");
    EXPECT_EQ(*(at + 2), "resetBlending");
}

TEST_F(ObjectEntryUpdate, TexturesAreAskedByWeightAndWaitedFor) {
    ASSERT_NE(cameraView(), nullptr);
    auto texture = [&](float detail) {
        Resource* record = res_create_texture(root, nullptr, 0);
        record->setLoaded(1);
        record->detail = detail;
        return record;
    };
    // Records without data load at once, at detail 1.
    rnd_texture_detail = 1.0f;
    Resource* used = texture(0.5f);
    Resource* unused = texture(0.5f);
    SceneSection textured;
    textured.baseTexture = 0;
    SceneSection outside;
    outside.baseTexture = -5; // a negative index other than -1 is none
    ObjectTypeResource* type = objectType(meshOf({textured, outside}));
    std::uint32_t ids[2] = {used->id, unused->id};
    type->data.setTextures(ids, 2);
    auto* object = instanceIn(world, type, 0.0f, 0.0f, -100.0f);

    Resource* late = texture(0.5f);
    unload(late);
    ObjectTypeResource* waiting = objectType(meshOf({textured}), RES_OBJECT_WAIT_FOR_TEXTURES);
    waiting->data.setTextures(&late->id, 1);
    auto* waiter = instanceIn(world, waiting, 10.0f, 0.0f, -100.0f);
    frame();
    frame();

    ObjectEntry* entry = entryOf(object);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(used->requestFrame, world_frame_counter);
    EXPECT_NE(unused->requestFrame, world_frame_counter);
    DrawItem* second = static_cast<DrawItem*>(first_item(entry)->next(1));
    EXPECT_EQ(second->textures[RND_SLOT_BASE], -1);
    // The one used texture reached 1.
    EXPECT_EQ(used->detail, 1.0f);
    EXPECT_FLOAT_EQ(entry->loaded, (1.0f + 1.0f) * 0.5f * entry->weight);
    // Asked for sqrt(weight) x "texture_detail": a texture falls by 0.3 of
    // the gap a request.
    float wanted = std::fmin(1.0f, std::sqrt(entry->weight) * rnd_texture_detail);
    EXPECT_LT(wanted, 1.0f);
    EXPECT_FLOAT_EQ(used->requestedDetail, 1.0f + 0.3f * (wanted - 1.0f));

    // Waiting for 0.8: no items until the texture has reached it.
    ObjectEntry* patient = entryOf(waiter);
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(item_count(patient), 0);
    late->state &= ~RES_STATE_LOAD_FAILED;
    late->dataLength = 0;
    frame();
    EXPECT_EQ(item_count(patient), 1);
    // The camera's reached detail averages the loaded values.
    EXPECT_GT(view->camera.getResource()->detail, 0.0f);
}

} // namespace
