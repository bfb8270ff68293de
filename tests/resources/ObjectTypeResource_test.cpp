/*
 * Checks how object render types turn a text description into references, numbers and a skeleton,
 * and how those survive unloading, id replacement and cloning. Records are loaded through the
 * shared type fixture, whose log of engine calls shows when a skeleton is parsed or deleted. Ids
 * in the text are local to the package and come out with the package index in their upper 16 bits.
 * Mesh, textures and skeleton are held by reference, so a clone and its source can be dropped in
 * either order.
 */
#include "resources/ObjectTypeResource.h"

#include "resources/ResourceStatistics.h"
#include "tests/resources/TypeTestEngine.h"

#include <fstream>

namespace {

class ObjectType : public TypeTest {
protected:
    // An object render type of test.rpk (index 1) loaded from text.
    ObjectTypeResource* type(const std::string& text, uint32_t id = 0x00010020) {
        return static_cast<ObjectTypeResource*>(loaded(UC_TROBJECT, id, text));
    }
};

TEST_F(ObjectType, KeysAreReadAndIdsTranslated) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load below opens it.
    std::ofstream("figure.skeleton") << "Root\r\n-1\r\n";
    ObjectTypeResource* record = type("mesh 5\r\nnumbones 3\r\nflags 24\r\nlod_bias -0.5\r\n"
                                      "lod_amp 2\r\nskeleton figure.skeleton\r\n"
                                      "texture 7\r\ntexture 9\r\ntexture 8\r\n");
    ObjectTypeData& data = record->data;
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->detail, 1.0f);
    // The local id 5 is combined with package index 1 to give 0x00010005. Textures are translated
    // the same way and keep the order of their lines.
    EXPECT_EQ(data.mesh.id(), 0x00010005u);
    EXPECT_EQ(data.boneCount, 3);
    EXPECT_EQ(data.flags, 24);
    EXPECT_EQ(data.lodBias, -0.5f);
    EXPECT_EQ(data.lodAmp, 2.0f);
    ASSERT_EQ(data.textureCount, 3);
    EXPECT_EQ(data.textures[0].id(), 0x00010007u);
    EXPECT_EQ(data.textures[1].id(), 0x00010009u);
    EXPECT_EQ(data.textures[2].id(), 0x00010008u);
    ASSERT_NE(data.skeletonObject(), nullptr);
    ASSERT_NE(res_stand_ins.last("parseSkeleton"), nullptr);
    EXPECT_EQ(res_stand_ins.last("parseSkeleton")->text, "Root\r\n-1\r\n");
}

TEST_F(ObjectType, MeshZeroLeavesTheHandleEmptyAndTexturesStopAt1024) {
    std::string text = "mesh 0\r\n";
    // Writes one line more than the array holds. The extra texture is dropped, so the last slot
    // keeps the id equal to the limit.
    for (int i = 1; i <= RES_OBJECT_MAX_TEXTURES + 1; ++i) {
        text += "texture " + std::to_string(i) + "\r\n";
    }
    ObjectTypeResource* record = type(text);
    // Id 0 means no mesh and is not translated; otherwise the handle would hold 0x00010000.
    EXPECT_EQ(record->data.mesh.id(), 0u);
    ASSERT_EQ(record->data.textureCount, RES_OBJECT_MAX_TEXTURES);
    EXPECT_EQ(record->data.textures[RES_OBJECT_MAX_TEXTURES - 1].id(),
              0x00010000u | RES_OBJECT_MAX_TEXTURES);
}

TEST_F(ObjectType, NoDescriptionLoadsAtZero) {
    Resource* record = make(UC_TROBJECT, 0x00010020);
    EXPECT_EQ(record->load(nullptr, 1.0f), 0.0f);
    // A record without text still counts as loaded; only its detail of 0 shows that nothing was
    // read.
    EXPECT_TRUE(record->isLoaded());
}

TEST_F(ObjectType, UnloadReleasesMeshTexturesAndSkeletonKeepingTheRest) {
    std::ofstream("figure.skeleton") << "Root\r\n";
    ObjectTypeResource* record =
        type("mesh 5\r\nnumbones 2\r\nflags 8\r\nlod_amp 3\r\nskeleton figure.skeleton\r\n"
             "texture 7\r\n");
    EXPECT_EQ(record->unload(0), 0);
    ObjectTypeData& data = record->data;
    EXPECT_FALSE(record->isLoaded());
    EXPECT_EQ(data.mesh.id(), 0u);
    EXPECT_EQ(data.textureCount, 0);
    EXPECT_EQ(data.skeleton, nullptr);
    EXPECT_EQ(res_stand_ins.count("deleteSkeleton"), 1);
    // Plain values outlive the unload; only what refers to other resources is given up.
    EXPECT_EQ(data.boneCount, 2);
    EXPECT_EQ(data.flags, 8);
    EXPECT_EQ(data.lodAmp, 3.0f);
}

TEST_F(ObjectType, ReplaceIdFindsTheMeshFirstThenTheFirstTexture) {
    ObjectTypeResource* record = type("mesh 5\r\ntexture 7\r\ntexture 7\r\n");
    ObjectTypeData& data = record->data;
    EXPECT_EQ(data.replaceId(0x00010099, 0x00010042), 0);
    EXPECT_EQ(data.mesh.id(), 0x00010005u);
    EXPECT_EQ(data.textures[0].id(), 0x00010007u);
    // One call changes one reference. Both textures have the same id, so the second keeps it until
    // the later replace call finds it.
    EXPECT_EQ(data.replaceId(0x00010007, 0x00010042), 1);
    EXPECT_EQ(data.textures[0].id(), 0x00010042u);
    EXPECT_EQ(data.textures[1].id(), 0x00010007u);
    EXPECT_EQ(data.replaceId(0x00010005, 0x00010043), 1);
    EXPECT_EQ(data.mesh.id(), 0x00010043u);

    Resource* texture = make(UC_TEXTURE, 0x00010050);
    ResourceRef old;
    old.setId(0x00010007);
    ResourceRef replacement;
    replacement.bind(texture);
    // The old handle carries just an id, while the replacement is bound to a live record, so the
    // slot ends up pointing at that record.
    EXPECT_EQ(data.replace(old, replacement), 1);
    EXPECT_EQ(data.textures[1].target(), texture);
}

TEST_F(ObjectType, RequestDetailGoesThroughTheFactors) {
    struct Row {
        float value;
        float expected;
    };
    // lod_amp 2, lod_bias -0.5, each request in a frame of its own.
    const Row rows[] = {{0.6f, 0.70000005f}, {0.2f, 0.0f}, {0.9f, 1.0f}};
    ObjectTypeResource* record = type("lod_amp 2\r\nlod_bias -0.5\r\n");
    for (const Row& row : rows) {
        ++world_frame_counter;
        record->requestDetail(row.value);
        EXPECT_EQ(record->requestedDetail, row.expected) << row.value;
    }
}

TEST_F(ObjectType, ACloneSharesMeshTexturesAndTheSkeletonUntilTheLastHolderGoes) {
    std::ofstream("figure.skeleton") << "Root\r\n";
    ObjectTypeResource* record = type("mesh 5\r\nnumbones 2\r\nflags 8\r\nlod_bias 0.25\r\n"
                                      "skeleton figure.skeleton\r\ntexture 7\r\ntexture 8\r\n");
    Resource* made = record->clone();
    ASSERT_NE(made, nullptr);
    auto* copy = static_cast<ObjectTypeResource*>(made);
    EXPECT_TRUE(copy->isLoaded());
    EXPECT_NE(copy->flags & RIF_UNREPRODUCABLE, 0u);
    EXPECT_EQ(copy->data.mesh.id(), 0x00010005u);
    ASSERT_EQ(copy->data.textureCount, 2);
    EXPECT_EQ(copy->data.textures[1].id(), 0x00010008u);
    EXPECT_EQ(copy->data.boneCount, 2);
    EXPECT_EQ(copy->data.flags, 8);
    // The bias is not carried over: the source has 0.25, while the clone has the default of 0.
    EXPECT_EQ(copy->data.lodBias, 0.0f);
    EXPECT_EQ(copy->data.lodAmp, 1.0f);
    EXPECT_EQ(copy->data.skeletonObject(), record->data.skeletonObject());

    // Even a forced unload of the source must leave the skeleton alive while the clone holds it.
    // Deleting the clone removes the last holder, and only then is the skeleton deleted, once.
    record->unload(1);
    EXPECT_EQ(res_stand_ins.count("deleteSkeleton"), 0);
    EXPECT_NE(copy->data.skeletonObject(), nullptr);
    delete copy;
    EXPECT_EQ(res_stand_ins.count("deleteSkeleton"), 1);
}

} // namespace
