// The records of a package written by rpkwrite (figure.rpk): an object render
// type with our skeleton, the clip as an animation and a render instance of
// both, read from the package file with their package-relative ids
// translated, and the instance posed from the clip through the renderer's
// services.
#include "platform/sys_file.h"
#include "render/rnd_resource_services.h"
#include "resources/AnimationResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceServices.h"
#include "tests/fixtures/pose_oracle.h"
#include "tests/render/AnimationTest.h"
#include "tests/support/WorkFolder.h"

#include <string>

namespace {

using namespace pose_oracle;

class RenderInstancePackage : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        rnd_install_object_services();
        const std::string fixtures = std::string(VARNOK_FIXTURE_DIR) + "/";
        sys_file_copy((fixtures + "packages/figure.rpk").c_str(), "figure.rpk");
        sys_file_copy((fixtures + "animation/twenty.skeleton").c_str(), "twenty.skeleton");
        sys_file_copy((fixtures + "animation/three_keys.clip").c_str(), "three_keys.clip");
    }
    void TearDown() override {
        res_engine.deinit();
        rnd_remove_resource_services();
        rnd_remove_binding_cache_services();
        res_services = ResourceServices();
    }

    static std::uint32_t id(std::uint32_t entry) {
        return res_engine.idInPackage("figure.rpk", entry);
    }

    WorkFolder folder;
};

TEST_F(RenderInstancePackage, TheFiguresRecordsLoadFromTheWrittenPackage) {
    ResourceRef instance;
    instance.setId(id(3));
    RenderInstanceData* data = res_acquire_render_instance(instance, ACQ_SELF, 0.0f);
    ASSERT_NE(data, nullptr);
    auto* record = static_cast<RenderInstanceResource*>(instance.getResource());
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_EQ(data->renderType.id(), id(1));
    EXPECT_EQ(data->kind, RES_KIND_OBJECT);
    ASSERT_FALSE(data->animations.isEmpty());
    auto* entry = static_cast<RenderAnimation*>(data->animations.first());
    EXPECT_EQ(entry->animation.id(), id(2));
    EXPECT_EQ(entry->next(), nullptr);

    RenderBone* first = data->findBoneByName("bone00");
    RenderBone* second = data->findBoneByName("bone01");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The bone lines' ids stand as written; the matrices row by row.
    EXPECT_EQ(first->attached.id(), 70000u);
    EXPECT_EQ(second->attached.id(), 0x20u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(first->local.m[i / 4][i % 4], static_cast<float>(i + 1)) << i;
    }
    EXPECT_EQ(second->local.m[0][1], 0.5f);
    EXPECT_EQ(first->changed, 1u);
    EXPECT_EQ(second->changed, 1u);
    EXPECT_EQ(first->flags & RES_BONE_PLAIN, 0u);
    EXPECT_NE(second->flags & RES_BONE_PLAIN, 0u);

    // The type: its skeleton file parsed, the textures on the translated ids
    // in line order, no mesh, its level-of-detail pair.
    ObjectTypeData* type = res_acquire_object_type(data->renderType, ACQ_SELF, 0.0f);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->boneNameCount(), 20);
    EXPECT_EQ(type->mesh.id(), 0u);
    ASSERT_EQ(type->textureCount, 2);
    EXPECT_EQ(type->textures[0].id(), id(5));
    EXPECT_EQ(type->textures[1].id(), id(6));
    EXPECT_EQ(type->lodAmp, 2.0f);
    EXPECT_EQ(type->lodBias, -0.5f);
    // The animation: its clip file parsed.
    auto* clip = static_cast<AnimationData*>(entry->animation.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->clip, nullptr);
    EXPECT_FLOAT_EQ(entry->duration(), 1.0f);

    // Played at 0.3 s: every skeleton bone as the clip's keys give it. The
    // two bones wait on their changed list for records that are not there.
    entry->time = 0.3f;
    ASSERT_EQ(data->prepareSkeleton(), 1);
    record->updateWorldTreeNode();
    EXPECT_EQ(data->changedBones.first(1), first);
    std::vector<RefBone> reference = read_skeleton(animation_fixture("twenty.skeleton"));
    RefPose pose = rest_of(reference);
    sample(read_clip(fixture_bytes("three_keys.clip")), reference, entry->time, pose);
    std::vector<glm::mat4> expected = worlds(reference, pose);
    for (std::size_t b = 0; b < reference.size(); ++b) {
        RenderBone* bone = data->findBoneByName(reference[b].name.c_str());
        ASSERT_NE(bone, nullptr) << reference[b].name;
        glm::mat4 got = glm::transpose(to_glm(bone->world));
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(got[c][r], expected[b][c][r], 1e-4f) << reference[b].name;
            }
        }
    }
}

} // namespace
